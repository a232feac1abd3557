// SPDX-License-Identifier: MIT
#ifndef TARVIK_FILEDIALOG_H
#define TARVIK_FILEDIALOG_H

#include "userdialogs.h"

#include <optional>

// A file dialog object that lives as long as its owner: it keeps the name
// chosen last and offers it the next time, and it adds the default extension
// to a name typed without one.
class FileDialog
{
public:
    enum class Kind { Open, Save };

    FileDialog(Kind kind, const FileDialogRequest &request);

    void setInitialDirectory(const QString &directory) { m_request.initialDirectory = directory; }
    const FileDialogRequest &request() const { return m_request; }

    void setFilterIndex(int index) { m_request.filterIndex = index; }

    // Runs the dialog; the chosen name, or nothing when the user cancelled.
    std::optional<QString> execute(UserDialogs &dialogs);
    // A save dialog: the chosen name and the filter it was chosen under.
    // With extensionFollowsFilter, a name typed without an extension gets
    // that of the filter's first pattern (the default one when it has none).
    std::optional<FileChoice> executeChoice(UserDialogs &dialogs);

private:
    Kind m_kind;
    FileDialogRequest m_request;
};

// The name with "." and the extension appended when its last part has none.
QString withDefaultExtension(const QString &fileName, const QString &extension);

// The extension of the first pattern of the filter at index in a
// "Name|*.a;*.b|All|*.*" string, without the dot: "a"; empty for "*.*".
QString filterExtension(const QString &filter, int index);

#endif
