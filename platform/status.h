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

    bool isOk() const { return !m_failed; }
    const QString &errorText() const { return m_text; }

private:
    Status() = default;
    explicit Status(const QString &text) : m_failed(true), m_text(text) {}

    bool m_failed = false;
    QString m_text;
};

#endif
