// SPDX-License-Identifier: MIT
#ifndef TARVIK_STATUS_H
#define TARVIK_STATUS_H

#include <QString>

// The outcome of an operation that can fail with a text for the user.
// The logic layer returns it; the forms decide how to show the text.
class [[nodiscard]] Status
{
public:
    static Status ok() { return Status(); }
    static Status failure(const QString &text) { return Status(text); }
    // A failure whose box carries a caption of its own instead of the
    // program's title.
    static Status failure(const QString &text, const QString &caption) { return Status(text, caption); }
    // A failure that also keeps the system's own words for its cause (for
    // example "No such file or directory"), for whoever wants to say why.
    static Status failure(const QString &text, const QString &caption, const QString &reason)
    {
        Status status(text, caption);
        status.m_reason = reason;
        return status;
    }

    bool isOk() const { return !m_failed; }
    const QString &errorText() const { return m_text; }
    // Empty unless the failure named a caption.
    const QString &errorCaption() const { return m_caption; }
    // Empty unless the failure kept the system's reason.
    const QString &errorReason() const { return m_reason; }

private:
    Status() = default;
    explicit Status(const QString &text, const QString &caption = QString())
        : m_failed(true), m_text(text), m_caption(caption)
    {
    }

    bool m_failed = false;
    QString m_text;
    QString m_caption;
    QString m_reason;
};

#endif
