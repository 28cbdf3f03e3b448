#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The relocatable folder "Quorvant.app" the program runs from: bin/quorvant, share/ and
// Info.json with the bundle keys. A build run from its build tree has no bundle.
class Bundle {
public:
    // What Info.json names this program with.
    static QString programIdentifier() { return QStringLiteral("quorvant"); }

    // Keys of Info.json.
    static QString identifierKey() { return QStringLiteral("CFBundleIdentifier"); }
    static QString versionKey() { return QStringLiteral("CFBundleShortVersionString"); }
    static QString updateURLKey() { return QStringLiteral("QuorvantUpdateURL"); }
    static QString reportServerKey() { return QStringLiteral("QuorvantReportServer"); }
    static QString helpURLKey() { return QStringLiteral("QuorvantHelpURL"); }
    static QString updatePublicKeyKey() { return QStringLiteral("QuorvantUpdatePublicKey"); }

    // The bundle at `path`, its Info.json read now.
    explicit Bundle(QString path);

    // The bundle of this process's executable, if it runs from one.
    static std::optional<Bundle> running();
    // The bundle an executable belongs to: the folder two levels above it, when the
    // executable lies in its "bin" folder, its name ends in ".app" and its Info.json names
    // this program.
    static std::optional<Bundle> containing(const QString& executablePath);

    // Whether Info.json names this program.
    bool isThisProgram() const { return identifier() == programIdentifier(); }

    const QString& path() const { return m_path; }
    // <path>/bin/quorvant.
    QString executable() const;

    // The text stored under `key` in Info.json; empty when the file is missing or not a
    // JSON object, the key is missing, or its value is not a text.
    QString text(const QString& key) const;

    QString identifier() const { return text(identifierKey()); }
    QString version() const { return text(versionKey()); }
    QString updateURL() const { return text(updateURLKey()); }
    QString reportServer() const { return text(reportServerKey()); }
    QString helpURL() const { return text(helpURLKey()); }
    QString updatePublicKey() const { return text(updatePublicKeyKey()); }

private:
    QString m_path;
    QJsonObject m_info;
};
