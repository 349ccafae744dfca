#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kv {

// Sections of "key=value" settings, wherever they are kept. Section and key names
// ignore case; a missing key reads as the default.
class TCustomIniFile {
public:
    virtual ~TCustomIniFile() = default;
    virtual QString ReadString(const QString &section, const QString &ident,
                               const QString &defaultValue) const = 0;
    // Decimal, or hexadecimal with "$" or "0x"; anything else reads as the default.
    int ReadInteger(const QString &section, const QString &ident, int defaultValue) const;
    virtual bool ValueExists(const QString &section, const QString &ident) const = 0;
    // Writes throw kv::Exception when the value cannot be kept.
    virtual void WriteString(const QString &section, const QString &ident, const QString &value) = 0;
    void WriteInteger(const QString &section, const QString &ident, int value);
    virtual void DeleteKey(const QString &section, const QString &ident) = 0;

    struct Value {
        QString section;
        QString ident;
        QString value;
        bool operator==(const Value &) const = default;
    };
    // Every value as a read finds it (a key kept twice reads as its first), for copying
    // the settings whole.
    virtual QList<Value> ReadAll() const = 0;
};

// An ini file of sections and "key=value" lines, such as KDDBase.ini in a database
// folder. Every read goes to the file; a missing file or key reads as the default.
// A write changes only its own line (or adds it) and keeps every other line, comment
// and line ending of the file byte for byte; the file is replaced atomically.
// Section and key names ignore case.
class TIniFile final : public TCustomIniFile {
public:
    explicit TIniFile(QString fileName) : fileName_(std::move(fileName)) {}
    const QString &FileName() const { return fileName_; }

    QString ReadString(const QString &section, const QString &ident,
                       const QString &defaultValue) const override;
    bool ValueExists(const QString &section, const QString &ident) const override;

    // Writes throw kv::Exception ("Unable to write to <file>") when the file cannot be written.
    void WriteString(const QString &section, const QString &ident, const QString &value) override;
    void DeleteKey(const QString &section, const QString &ident) override;
    QList<Value> ReadAll() const override;

private:
    struct Location {
        qsizetype sectionLine = -1; // header line of the section, -1 when absent
        qsizetype keyLine = -1;     // line of the key, -1 when absent
        qsizetype sectionEnd = 0;   // one past the last line of the section
    };
    QList<QByteArray> readLines(bool forWriting = false) const;
    static Location locate(const QList<QByteArray> &lines, const QString &section, const QString &ident);
    void writeLines(const QList<QByteArray> &lines) const;

    QString fileName_;
};

} // namespace kv
