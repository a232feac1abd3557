// SPDX-License-Identifier: MIT
#include "userdialogs.h"

#include "platformtexts.h"

std::optional<FileChoice> UserDialogs::saveFileChoice(const FileDialogRequest &request)
{
    const std::optional<QString> fileName = saveFileName(request);
    if (!fileName)
        return std::nullopt;
    return FileChoice{*fileName, request.filterIndex};
}

std::optional<QStringList> UserDialogs::openFileNames(const FileDialogRequest &request)
{
    const std::optional<QString> fileName = openFileName(request);
    if (!fileName)
        return std::nullopt;
    return QStringList{*fileName};
}

void showErrorBox(UserDialogs &dialogs, const QString &errorText, QWidget *owner)
{
    dialogs.messageBox({QString::fromLatin1(ApplicationTitle), errorText + QLatin1Char('.'),
                        BoxIcon::Stop, BoxButtons::Ok, owner});
}

BoxAnswer askYesNoCancel(UserDialogs &dialogs, const QString &question, QWidget *owner)
{
    return dialogs.messageBox(
        {PlatformTexts::confirm(), question, BoxIcon::Question, BoxButtons::YesNoCancel, owner});
}

bool askYesNo(UserDialogs &dialogs, const QString &question, QWidget *owner)
{
    return dialogs.messageBox(
               {PlatformTexts::confirm(), question, BoxIcon::Question, BoxButtons::YesNo, owner})
        == BoxAnswer::Yes;
}

void showWarningBox(UserDialogs &dialogs, const QString &text, QWidget *owner)
{
    dialogs.messageBox({PlatformTexts::warning(), text, BoxIcon::Warning, BoxButtons::Ok, owner});
}

void showPlainBox(UserDialogs &dialogs, const QString &text, const QString &caption)
{
    dialogs.messageBox({caption, text, BoxIcon::None, BoxButtons::Ok, nullptr});
}

void showPlainBox(UserDialogs &dialogs, const Status &status)
{
    if (!status.isOk())
        showPlainBox(dialogs, status.errorText(), status.errorCaption());
}
