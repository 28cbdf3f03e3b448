#pragma once

// The figures every benchmark prints: the minimum, median and maximum of its samples.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <vector>

struct BenchFigures {
    double min = 0;
    double median = 0;
    double max = 0;
};

// Needs at least one sample.
inline BenchFigures summarize(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return {samples.front(), samples[samples.size() / 2], samples.back()};
}

// One line: the label padded to `width`, then the three figures with their unit.
inline QString figuresLine(const char* what, const BenchFigures& f, int width, int decimals = 2,
                           const char* unit = "ms")
{
    const QString u = QString::fromLatin1(unit);
    return QStringLiteral("%1  min %2 %5  median %3 %5  max %4 %5")
        .arg(QString::fromLatin1(what), -width)
        .arg(f.min, 0, 'f', decimals)
        .arg(f.median, 0, 'f', decimals)
        .arg(f.max, 0, 'f', decimals)
        .arg(u);
}

// A figure of this process in KiB from /proc/self/status, by its field ("VmRSS:", "VmHWM:");
// -1 when unreadable.
inline qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}
