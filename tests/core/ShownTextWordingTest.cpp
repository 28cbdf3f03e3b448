// The program's texts were first written for another desktop system. These tests keep its
// names out of everything Quorvant shows: the translation table (English keys and Indonesian
// texts), every text in the sources, and the files the desktop shows (desktop entry, file
// type). They also keep the table in step with the sources, so that it holds every text, and
// the compiled Indonesian table complete.

#include "support/TestApplication.h"
#include "support/TestFiles.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <string>

namespace {

using TestFiles::readAll;

const QString sourceDir = QStringLiteral(QUORVANT_SOURCE_DIR);

// Names of the other system and its parts, each matched as whole words and with its own case,
// so that "machine", "Macro" or "docked" pass. The Indonesian ones catch the same names in the
// translations.
const QStringList otherPlatformNames = {
    QStringLiteral("[Mm]ac ?OS( X)?"),
    QStringLiteral("OS X"),
    QStringLiteral("i?Mac(s|Book)?"),
    QStringLiteral("[Mm]enu[ -]?bar"),
    QStringLiteral("[Ss]ystem (Settings|Preferences)"),
    QStringLiteral("Accessibility"),
    QStringLiteral("Finder"),
    QStringLiteral("Dock"),
    QStringLiteral("Spotlight"),
    QStringLiteral("Launchpad"),
    QStringLiteral("Mission Control"),
    QStringLiteral("Control Cent(er|re)"),
    QStringLiteral("Shortcuts app"),
    QStringLiteral("(Command|Option) key"),
    QStringLiteral("Cmd"),
    QStringLiteral("[Bb]ilah menu"),
    QStringLiteral("(Pengaturan|Preferensi) Sistem"),
    QStringLiteral("[Aa]ksesibilitas"),
};

// The first name of the other system that `text` speaks of, or "".
std::string otherPlatformName(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("\\b(%1)\\b").arg(otherPlatformNames.join(u'|')));
    return pattern.match(text).captured(0).toStdString();
}

struct Literal {
    QString text;
    QString file;
    QByteArray before; // the code just before it, blanks folded, comments and other literals left out
};

// Reads one escape sequence of a C++ string literal at `at` (just past the backslash) into `out`.
qsizetype unescape(const QByteArray& code, qsizetype at, QByteArray& out)
{
    const char c = code.at(at);
    auto hexRun = [&](qsizetype from, qsizetype most) {
        qsizetype end = from;
        while (end < code.size() && end - from < most && isxdigit(static_cast<unsigned char>(code.at(end))))
            ++end;
        return end;
    };
    if (c == 'u' || c == 'U') {
        const qsizetype end = hexRun(at + 1, c == 'u' ? 4 : 8);
        const char32_t point = code.mid(at + 1, end - at - 1).toUInt(nullptr, 16);
        out += QString::fromUcs4(&point, 1).toUtf8();
        return end;
    }
    if (c == 'x') {
        const qsizetype end = hexRun(at + 1, 2);
        out += char(code.mid(at + 1, end - at - 1).toUInt(nullptr, 16));
        return end;
    }
    static const QHash<char, char> simple = {{'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'0', '\0'}, {'\\', '\\'}, {'"', '"'}, {'\'', '\''}};
    out += simple.value(c, c);
    return at + 1;
}

// Every string literal of a C++ file, adjacent literals joined as the compiler joins them.
QList<Literal> stringLiterals(const QByteArray& code, const QString& file)
{
    QList<Literal> literals;
    QByteArray outside; // the code without comments and literals
    bool joins = false; // only blanks and comments since the last literal
    qsizetype at = 0;
    while (at < code.size()) {
        const char c = code.at(at);
        if (code.mid(at, 2) == "//") {
            at = code.indexOf('\n', at);
            at = at < 0 ? code.size() : at;
        } else if (code.mid(at, 2) == "/*") {
            const qsizetype end = code.indexOf("*/", at + 2);
            at = end < 0 ? code.size() : end + 2;
        } else if (c == '"') {
            QByteArray bytes;
            for (++at; at < code.size() && code.at(at) != '"';)
                if (code.at(at) == '\\')
                    at = unescape(code, at + 1, bytes);
                else
                    bytes += code.at(at++);
            ++at;
            if (joins)
                literals.last().text += QString::fromUtf8(bytes);
            else
                literals.append(Literal{QString::fromUtf8(bytes), file, outside.right(48)});
            joins = true;
        } else if (c == '\'' && at > 0 && isalnum(static_cast<unsigned char>(code.at(at - 1)))) {
            ++at; // a digit separator: 86'400
        } else if (c == '\'') {
            for (++at; at < code.size() && code.at(at) != '\''; ++at)
                if (code.at(at) == '\\')
                    ++at;
            ++at;
            joins = false;
        } else if (isspace(static_cast<unsigned char>(c))) {
            if (!outside.endsWith(' '))
                outside += ' '; // indentation must not push the call out of `before`
            ++at;
        } else {
            joins = false;
            outside += c;
            ++at;
        }
    }
    return literals;
}

QList<Literal> sourceLiterals()
{
    QList<Literal> literals;
    QDirIterator it(sourceDir + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        literals += stringLiterals(readAll(path), path.mid(sourceDir.size() + 1));
    }
    return literals;
}

// An identifier such as "com.apple.Safari" or "menubar.rectangle": code, never shown as it is.
bool isIdentifier(const QString& text)
{
    static const QRegularExpression dotted(QStringLiteral("^[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)+$"));
    return dotted.match(text).hasMatch();
}

struct TableEntry {
    QString source;
    QString translation;
    QString file;
};

QList<TableEntry> translationTable()
{
    QList<TableEntry> entries;
    QDirIterator it(sourceDir + QStringLiteral("/translations"), {QStringLiteral("*.ts")}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        QXmlStreamReader xml(readAll(path));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("source"))
                entries.append(TableEntry{xml.readElementText(), {}, it.fileName()});
            else if (xml.name() == QLatin1String("translation") && !entries.isEmpty())
                // A text that counts has one <numerusform> per plural form.
                entries.last().translation = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        }
        EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    }
    return entries;
}

// The literals handed straight to the text function (or a view's wrapper of it): the texts the
// program looks up.
QList<Literal> lookedUp(const QList<Literal>& literals)
{
    static const QRegularExpression handed(QStringLiteral("\\b(localized|localizedWith|localizedCount|text)\\(\\s*QStringLiteral\\(\\s*$"));
    QList<Literal> found;
    for (const Literal& literal : literals)
        if (handed.match(QString::fromUtf8(literal.before)).hasMatch())
            found.append(literal);
    return found;
}

} // namespace

TEST(ShownTextWording, TheWordListCatchesTheOtherSystemsNamesAndSparesOrdinaryWords)
{
    const QStringList caught = {
        QStringLiteral("macOS asks for your OK"),
        QStringLiteral("Needs an app this Mac doesn't have yet."),
        QStringLiteral("on your other Mac: Import"),
        QStringLiteral("Open it from the menu bar"),
        QStringLiteral("Quorvant lives in your menubar."),
        QStringLiteral("Open System Settings"),
        QStringLiteral("Allow Accessibility access"),
        QStringLiteral("Show it in Finder"),
        QStringLiteral("Keep it in the Dock"),
        QStringLiteral("Run it from the Shortcuts app"),
        QStringLiteral("Press Cmd+S"),
        QStringLiteral("Buka dari bilah menu"),
        QStringLiteral("Buka Pengaturan Sistem"),
        QStringLiteral("Izinkan akses Aksesibilitas"),
    };
    for (const QString& text : caught)
        EXPECT_NE(otherPlatformName(text), "") << text.toStdString();

    const QStringList spared = {
        QStringLiteral("Needs an app this computer doesn't have yet."),
        QStringLiteral("Quorvant lives in the panel's tray."),
        QStringLiteral("Allow window control access"),
        QStringLiteral("Show it in the file manager"),
        QStringLiteral("Run it from the Shortcuts folder"),
        QStringLiteral("this machine, a macro, immaculate, docked windows, a finder's fee"),
        QStringLiteral("No mode on ⌃⌥Super1"),
    };
    for (const QString& text : spared)
        EXPECT_EQ(otherPlatformName(text), "") << text.toStdString();
}

TEST(ShownTextWording, NoTranslationTableEntryNamesTheOtherSystem)
{
    const QList<TableEntry> entries = translationTable();
    ASSERT_GT(entries.size(), 100) << "the translation table was not found or not read";
    for (const TableEntry& entry : entries) {
        EXPECT_EQ(otherPlatformName(entry.source), "") << entry.file.toStdString() << ": "
                                                       << entry.source.toStdString();
        EXPECT_EQ(otherPlatformName(entry.translation), "") << entry.file.toStdString() << ": "
                                                            << entry.translation.toStdString();
    }
}

TEST(ShownTextWording, NoTextInTheSourcesOrTheDesktopFilesNamesTheOtherSystem)
{
    const QList<Literal> literals = sourceLiterals();
    ASSERT_GT(literals.size(), 500) << "the sources were not found or not read";
    for (const Literal& literal : literals) {
        if (isIdentifier(literal.text))
            continue;
        EXPECT_EQ(otherPlatformName(literal.text), "") << literal.file.toStdString() << ": "
                                                       << literal.text.toStdString();
    }
    for (const char* file : {"data/quorvant.desktop", "data/quorvant-mime.xml"}) {
        const QByteArray contents = readAll(sourceDir + u'/' + QLatin1String(file));
        ASSERT_FALSE(contents.isEmpty()) << file;
        EXPECT_EQ(otherPlatformName(QString::fromUtf8(contents)), "") << file;
    }
}

// An English text that changes takes its translation along, and a new one gets an entry: so
// the table, which the wording test reads, holds every text that the sources translate.
TEST(ShownTextWording, TheTranslationTableIsInStepWithTheSources)
{
    const QList<Literal> literals = sourceLiterals();
    QSet<QString> inSources;
    for (const Literal& literal : literals)
        inSources.insert(literal.text);
    QSet<QString> inTable;
    for (const TableEntry& entry : translationTable()) {
        inTable.insert(entry.source);
        EXPECT_TRUE(inSources.contains(entry.source)) << "no longer in the sources: " << entry.source.toStdString();
        EXPECT_FALSE(entry.translation.isEmpty()) << "no translation: " << entry.source.toStdString();
    }

    const QList<Literal> looked = lookedUp(literals);
    for (const Literal& literal : looked)
        EXPECT_TRUE(inTable.contains(literal.text))
            << literal.file.toStdString() << ": not in the translation table: " << literal.text.toStdString();
    EXPECT_GT(looked.size(), 100);
}

// Each message of a table holds one English text and its translation, which must not be left
// unfinished: a message holding a second pair shows neither the first nor the second
// translated.
TEST(ShownTextWording, EveryMessageOfTheTablesHoldsOneTextAndAFinishedTranslation)
{
    QDirIterator it(sourceDir + QStringLiteral("/translations"), {QStringLiteral("*.ts")}, QDir::Files);
    int messages = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QXmlStreamReader xml(readAll(path));
        QStringList sources;
        QStringList unfinished;
        int translations = 0;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("message")) {
                sources.clear();
                translations = 0;
            } else if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("source")) {
                sources.append(xml.readElementText());
            } else if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("translation")) {
                ++translations;
                if (!xml.attributes().value(QLatin1String("type")).isEmpty())
                    unfinished.append(sources.value(0));
            } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("message")) {
                ++messages;
                EXPECT_EQ(sources.size(), 1) << it.fileName().toStdString() << ": one message holds "
                                             << sources.join(QStringLiteral(" | ")).toStdString();
                EXPECT_EQ(translations, 1) << it.fileName().toStdString() << ": " << sources.value(0).toStdString();
            }
        }
        EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
        EXPECT_TRUE(unfinished.isEmpty()) << it.fileName().toStdString() << ": not finished: "
                                          << unfinished.join(QStringLiteral(" | ")).toStdString();
    }
    EXPECT_GT(messages, 100);
}

// The Indonesian texts speak to the user in one register, as "Anda": never "kamu" nor its
// suffix "-mu" ("jendelamu"), which words such as "ilmu" or "bertemu" merely end in.
TEST(ShownTextWording, TheIndonesianTableAddressesTheUserAsAnda)
{
    static const QRegularExpression familiar(QStringLiteral("\\b(kamu|kau|engkau|dikau|\\w+mu)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QStringList endingInMu = {QStringLiteral("ilmu"), QStringLiteral("temu"), QStringLiteral("bertemu"),
                                           QStringLiteral("ketemu"), QStringLiteral("menemu"), QStringLiteral("tamu")};
    const QStringList caught = {QStringLiteral("Simpan mode pertamamu"), QStringLiteral("yang sudah kamu punya"),
                                QStringLiteral("Desktopmu harus")};
    const QStringList spared = {QStringLiteral("Simpan mode pertama Anda"), QStringLiteral("Kolom sama lebar"),
                                QStringLiteral("bertemu tamu")};
    auto familiarWord = [](const QString& text) {
        for (auto it = familiar.globalMatch(text); it.hasNext();) {
            const QString word = it.next().captured(0);
            if (!endingInMu.contains(word.toLower()))
                return word.toStdString();
        }
        return std::string();
    };
    for (const QString& text : caught)
        EXPECT_NE(familiarWord(text), "") << text.toStdString();
    for (const QString& text : spared)
        EXPECT_EQ(familiarWord(text), "") << text.toStdString();

    int indonesian = 0;
    for (const TableEntry& entry : translationTable()) {
        if (entry.file != QLatin1String("quorvant_id.ts"))
            continue;
        ++indonesian;
        EXPECT_EQ(familiarWord(entry.translation), "") << entry.translation.toStdString();
    }
    EXPECT_GT(indonesian, 100);
}

// The compiled Indonesian table, as the program loads it, translates every text of the table
// and every text the sources hand to the text function.
TEST(ShownTextWording, TheCompiledIndonesianTableTranslatesEveryTextLookedUp)
{
    ensureApplication();
    QTranslator indonesian;
    ASSERT_TRUE(indonesian.load(QStringLiteral(":/i18n/quorvant_id.qm")));
    auto translates = [&indonesian](const QString& key) {
        const QByteArray utf8 = key.toUtf8();
        // A text that counts has its forms under a count; any count finds it.
        return !indonesian.translate("Quorvant", utf8.constData()).isEmpty()
            || !indonesian.translate("Quorvant", utf8.constData(), nullptr, 2).isEmpty();
    };
    QSet<QString> texts;
    for (const TableEntry& entry : translationTable())
        if (entry.file == QLatin1String("quorvant_id.ts"))
            texts.insert(entry.source);
    for (const Literal& literal : lookedUp(sourceLiterals()))
        texts.insert(literal.text);
    ASSERT_GT(texts.size(), 200);
    for (const QString& text : std::as_const(texts))
        EXPECT_TRUE(translates(text)) << "not translated in Indonesian: " << text.toStdString();
}
