/*
 * Supplies the report service's addresses and an identifier for this computer. The addresses are
 * worked out anew at each call, while the identifier is computed once by passing the result of
 * identity() through digest() and is then kept.
 */
#include "services/ServiceEndpoints.h"

#include "platform/Bundle.h"
#include "services/ServiceAddresses.h"

#include <QCryptographicHash>
#include <QProcessEnvironment>
#include <QSysInfo>

QString ServiceEndpoints::serverText()
{
    return ServiceAddresses::configured(QProcessEnvironment::systemEnvironment(), QStringLiteral("QUORVANT_REPORT_SERVER"),
                                        Bundle::running(), Bundle::reportServerKey());
}

QList<QUrl> ServiceEndpoints::serverURLs()
{
    return ServiceAddresses::parse(serverText());
}

QString ServiceEndpoints::machineID()
{
    // A function-local static is initialised once, also when two threads ask first.
    static const QString id = digest(identity(QSysInfo::machineUniqueId(), QSysInfo::machineHostName()));
    return id;
}

QString ServiceEndpoints::identity(const QByteArray& machineUniqueId, const QString& hostName)
{
    // Only an empty id falls through to the host name, so a computer that gains an id later gets
    // another identifier in its next process.
    if (!machineUniqueId.isEmpty())
        return QString::fromUtf8(machineUniqueId);
    if (!hostName.isEmpty())
        return hostName;
    return QString::fromLatin1(unknownMachine);
}

QString ServiceEndpoints::digest(const QString& identity)
{
    // The host name "desk" is hashed as "quorvant:desk"; the 32 digest bytes become 64 hexadecimal
    // digits. Changing the prefix or the encoding would change the identifiers.
    const QByteArray input = QByteArray(machinePrefix) + identity.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
}
