/*
 * Pins down the JSON form of a mode: what is written, what is read back, and which input is
 * refused with which error. Most tests start from a minimal or a full mode, change it as a value
 * or as a JSON object, and pass it through the encoder, the decoder or both. The broken-input
 * tests run a table of edits over one valid object, first as a single mode and then as the second
 * element of a list, so the error's position can be checked too. The last tests cover counting,
 * equality, hashing and the trigger's fixed names.
 */
#include "modes/Mode.h"
#include "modes/ModeTransfer.h"
#include "platform/JsonText.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// The y of 20.5 is deliberately not whole, so each round trip also covers a fractional coordinate.
// Size and app name are the same for every window made here.
WindowSnapshot window(const char* bundleID, qint64 index, double x, const char* title = "Doc")
{
    return {QString::fromUtf8(bundleID), QStringLiteral("App"), QString::fromUtf8(title), index, x, 20.5, 800, 600};
}

// The id is fixed rather than random, so two separate calls give equal modes and tests can compare
// a decoded mode with a fresh one. The optional fields are left without a value.
Mode minimalMode()
{
    Mode mode;
    mode.id = QUuid::fromString(QStringLiteral("6f1c2d3e-4a5b-4c6d-8e7f-90a1b2c3d4e5"));
    mode.name = QStringLiteral("Focus");
    mode.windows = {window("org.gnome.Terminal", 0, 0)};
    return mode;
}

// Gives every optional field a value, so a key missing from its JSON means that the writer dropped
// it.
Mode fullMode()
{
    Mode mode = minimalMode();
    mode.name = QStringLiteral("Écrire ✍️ \"quoted\" / slash");
    // Covers an empty title and a negative x, as on a screen to the left of the main one.
    mode.windows.append(window("firefox", 2, -1440, ""));
    mode.hideOtherApps = true;
    mode.launchMissingApps = true;
    mode.layoutTemplate = LayoutTemplate::mainStack;
    // The time is in minutes after midnight: 9 * 60 + 30 = 570, the number expected in the JSON.
    mode.trigger = ModeTrigger{ModeTrigger::Kind::schedule, QStringLiteral("firefox"), 9 * 60 + 30,
                               ModeTrigger::Days::weekdays};
    mode.openItems = QStringList{QStringLiteral("https://example.org/a?b=c"), QStringLiteral("/home/me/notes.txt")};
    mode.shortcutName = QStringLiteral("Start work");
    // The second layout copies the windows as they are at this point, so it holds two only because
    // the append comes first.
    mode.layouts = QMap<QString, QList<WindowSnapshot>>{
        {QStringLiteral("1920x1080"), {window("firefox", 1, 0)}},
        {QStringLiteral("1920x1080+2560x1440"), mode.windows},
    };
    mode.quitApps = QList<AppRef>{{QStringLiteral("slack"), QStringLiteral("Slack")}};
    mode.wallpaper = QStringLiteral("/home/me/Pictures/calm.png");
    mode.symbol = QStringLiteral("🧘");
    return mode;
}

QStringList keysOf(const QJsonObject& object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

QStringList sorted(QStringList keys)
{
    keys.sort();
    return keys;
}

// Together these two lists are the full set of keys a mode writes; a new field needs its key in
// one of them, or the key comparison in WritesTheStoredForm fails.
const QStringList requiredKeys{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("windows"),
                               QStringLiteral("hideOtherApps"), QStringLiteral("launchMissingApps")};
const QStringList optionalKeys{QStringLiteral("template"), QStringLiteral("trigger"), QStringLiteral("openItems"),
                               QStringLiteral("shortcutName"), QStringLiteral("layouts"), QStringLiteral("quitApps"),
                               QStringLiteral("wallpaper"), QStringLiteral("symbol")};

// The mode under test goes second, behind a valid one, so an error about it must name modes[1] and
// not simply the first element.
QByteArray listOf(const QJsonObject& mode)
{
    return QJsonDocument(QJsonArray{minimalMode().toJson(), mode}).toJson(QJsonDocument::Compact);
}

} // namespace

TEST(ModeJson, RoundTripsEveryFieldThroughTheListFile)
{
    const QList<Mode> modes{fullMode(), minimalMode()};
    const QByteArray bytes = Mode::encodeList(modes);
    // A line break inside a text is escaped in JSON, so a raw one could only come from
    // indentation.
    EXPECT_FALSE(bytes.contains('\n')) << "the mode list is written compact";

    QString error;
    const std::optional<QList<Mode>> decoded = Mode::decodeList(bytes, &error);
    ASSERT_TRUE(decoded) << error.toStdString();
    EXPECT_EQ(*decoded, modes);

    // The same through the array form the transfer file uses.
    const std::optional<QList<Mode>> viaArray = Mode::fromJsonArray(Mode::toJsonArray(modes), &error);
    ASSERT_TRUE(viaArray) << error.toStdString();
    EXPECT_EQ(*viaArray, modes);
}

TEST(ModeJson, WritesTheStoredForm)
{
    const QJsonObject full = fullMode().toJson();
    EXPECT_EQ(keysOf(full), sorted(requiredKeys + optionalKeys));
    // The id was parsed from lower-case text, yet it is stored in upper case.
    EXPECT_EQ(full.value(QStringLiteral("id")).toString(), QStringLiteral("6F1C2D3E-4A5B-4C6D-8E7F-90A1B2C3D4E5"));
    EXPECT_EQ(full.value(QStringLiteral("template")).toString(), QStringLiteral("mainStack"));

    const QJsonObject trigger = full.value(QStringLiteral("trigger")).toObject();
    EXPECT_EQ(trigger.value(QStringLiteral("kind")).toString(), QStringLiteral("schedule"));
    EXPECT_EQ(trigger.value(QStringLiteral("days")).toString(), QStringLiteral("weekdays"));
    EXPECT_EQ(trigger.value(QStringLiteral("minutes")).toInteger(), 570);

    const QJsonObject layouts = full.value(QStringLiteral("layouts")).toObject();
    EXPECT_EQ(keysOf(layouts), (QStringList{QStringLiteral("1920x1080"), QStringLiteral("1920x1080+2560x1440")}));
    EXPECT_EQ(layouts.value(QStringLiteral("1920x1080+2560x1440")).toArray().size(), 2);

    // A window without a title keeps its "title" key.
    const QJsonObject untitled = full.value(QStringLiteral("windows")).toArray().at(1).toObject();
    // The key has to be checked by itself: toString() gives an empty string for a missing value as
    // well, so the next check alone would pass without it.
    ASSERT_TRUE(untitled.contains(QStringLiteral("title")));
    EXPECT_EQ(untitled.value(QStringLiteral("title")).toString(), QString());
    EXPECT_EQ(keysOf(untitled), sorted({QStringLiteral("bundleID"), QStringLiteral("appName"), QStringLiteral("title"),
                                        QStringLiteral("index"), QStringLiteral("x"), QStringLiteral("y"),
                                        QStringLiteral("width"), QStringLiteral("height")}));

    // Absent optional fields are left out, never written as null.
    EXPECT_EQ(keysOf(minimalMode().toJson()), sorted(requiredKeys));
    const QJsonObject bareTrigger = ModeTrigger{ModeTrigger::Kind::displayConnected, {}, {}, {}}.toJson();
    EXPECT_EQ(keysOf(bareTrigger), QStringList{QStringLiteral("kind")});
}

TEST(ModeJson, NullOptionalKeysReadAsAbsentAndUnknownKeysAreIgnored)
{
    QJsonObject json = minimalMode().toJson();
    for (const QString& key : optionalKeys)
        json.insert(key, QJsonValue::Null);
    json.insert(QStringLiteral("colour"), QStringLiteral("teal"));
    // Qt's JSON values are handed out as copies. The edited window changes nothing in the mode
    // until a new array holding it is inserted.
    QJsonObject firstWindow = json.value(QStringLiteral("windows")).toArray().at(0).toObject();
    firstWindow.insert(QStringLiteral("pid"), 4242);
    json.insert(QStringLiteral("windows"), QJsonArray{firstWindow});

    QString error;
    const std::optional<Mode> mode = Mode::fromJson(json, &error);
    ASSERT_TRUE(mode) << error.toStdString();
    EXPECT_EQ(*mode, minimalMode());
    // Writing the mode again brings back neither the nulls nor the unknown keys, so "colour" and
    // "pid" are lost once a file is read and saved.
    EXPECT_EQ(keysOf(mode->toJson()), sorted(requiredKeys));
}

TEST(ModeJson, TriggerWithOnlyAKind)
{
    // Shows both kinds of absence at once: "bundleID" is null, while "minutes" and "days" have no
    // key.
    const QJsonObject json{{QStringLiteral("kind"), QStringLiteral("schedule")},
                           {QStringLiteral("bundleID"), QJsonValue::Null}};
    const std::optional<ModeTrigger> trigger = ModeTrigger::fromJson(json);
    ASSERT_TRUE(trigger);
    EXPECT_EQ(trigger->kind, ModeTrigger::Kind::schedule);
    EXPECT_FALSE(trigger->bundleID);
    EXPECT_FALSE(trigger->minutes);
    EXPECT_FALSE(trigger->days);
}

TEST(ModeJson, ReadsIdentifiersInEitherCaseAndIntegersWrittenAsWholeDoubles)
{
    QJsonObject json = minimalMode().toJson();
    json.insert(QStringLiteral("id"), QStringLiteral("6f1c2d3e-4a5b-4c6d-8E7F-90a1b2c3d4e5"));
    QJsonObject firstWindow = json.value(QStringLiteral("windows")).toArray().at(0).toObject();
    // A double is accepted as an integer when it has no fraction, so 3.0 reads as 3. The table of
    // broken modes holds the opposite case, an index of 2.5.
    firstWindow.insert(QStringLiteral("index"), 3.0);
    json.insert(QStringLiteral("windows"), QJsonArray{firstWindow});

    const std::optional<Mode> mode = Mode::fromJson(json);
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->id, minimalMode().id);
    EXPECT_EQ(mode->windows.at(0).index, 3);
    EXPECT_EQ(Mode::idText(mode->id), QStringLiteral("6F1C2D3E-4A5B-4C6D-8E7F-90A1B2C3D4E5"));
}

TEST(ModeJson, KeepsExtremeIntegersAndEmptyTexts)
{
    Mode mode = minimalMode();
    mode.name = QString();
    // The largest qint64, 9223372036854775807, does not fit a double's 53 bits of precision.
    // Passing it through a double on the way out or in would change it, and the comparison below
    // would fail.
    mode.windows.first().index = std::numeric_limits<qint64>::max();
    mode.windows.append(window("b", std::numeric_limits<qint64>::min(), 0.1));
    mode.trigger = ModeTrigger{ModeTrigger::Kind::appOpened, QString(), std::numeric_limits<qint64>::max(), {}};
    // From here on the optionals hold empty values, which must not turn into absent ones: an empty
    // list is written as [] and read back as an empty list.
    mode.openItems = QStringList();
    mode.layouts = QMap<QString, QList<WindowSnapshot>>{{QString(), {}}};
    mode.quitApps = QList<AppRef>();
    mode.symbol = QString();

    const std::optional<QList<Mode>> decoded = Mode::decodeList(Mode::encodeList({mode}));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->at(0), mode);
}

// Qt's reader takes the raw bytes of U+FEFF at the start of a string for a byte order mark and
// drops them; the writer escapes the character so every text reads back as it was written.
TEST(ModeJson, TextsStartingWithTheByteOrderMarkCharacterReadBackTheSame)
{
    const QString mark(QChar(0xFEFF));
    Mode mode = fullMode();
    mode.name = mark;
    mode.symbol = mark + QStringLiteral("x");
    mode.windows.first().title = mark + mark;
    // Puts the character at the start of an object key as well. The windows stored under it
    // already carry the changed title.
    mode.layouts->insert(mark + QStringLiteral("screen"), mode.windows);

    const std::optional<QList<Mode>> listed = Mode::decodeList(Mode::encodeList({mode}));
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->at(0), mode);
    const std::optional<QList<Mode>> transferred = ModeTransfer::decode(ModeTransfer::encode({mode}));
    ASSERT_TRUE(transferred);
    EXPECT_EQ(transferred->at(0), mode);
}

TEST(ModeJson, TheListFileIsTheCompactTextOfTheWholeArray)
{
    Mode awkward = fullMode();
    awkward.name = QStringLiteral("],[{\"\\ \t\n\u0001 \u00e9 \U0001F600 ") + QChar(0xD800) + QStringLiteral(" end");
    awkward.windows.first().title = QStringLiteral("\"}{\"");
    // Doubles whose text form is easily altered: negative zero, a value large enough for an
    // exponent, and 0.1 + 0.2, which needs 17 digits (0.30000000000000004).
    awkward.windows.first().x = -0.0;
    awkward.windows.first().width = 1e21;
    awkward.windows.first().height = 0.1 + 0.2;
    awkward.layouts->insert(QStringLiteral("\u00e9cran"), {});
    awkward.layouts->insert(QStringLiteral("Z"), awkward.windows);
    awkward.openItems = QStringList{QStringLiteral("a,b"), QString()};

    // Covers no element, one, and several, with the awkward mode in the middle so that it has a
    // separator on both sides.
    const QList<QList<Mode>> lists{{}, {minimalMode()}, {fullMode(), minimalMode(), awkward, minimalMode()}};
    for (const QList<Mode>& modes : lists) {
        SCOPED_TRACE(modes.size());
        // Compares bytes, not values: encodeList must give exactly what writing the whole array as
        // one document gives, down to key order and number format.
        EXPECT_EQ(Mode::encodeList(modes), JsonText::write(QJsonDocument(Mode::toJsonArray(modes)), QJsonDocument::Compact));
    }
}

TEST(ModeJson, AListReadsAsItsWholeDocumentWhateverItsTextsHold)
{
    QJsonObject extra = minimalMode().toJson();
    // The name looks like the end of one mode and the start of another. A reader that looked for
    // brackets without minding quotes would cut the list here.
    extra.insert(QStringLiteral("name"), QStringLiteral("],{\"name\":\"x\"},["));
    extra.insert(QStringLiteral("notes"), QJsonArray{QStringLiteral("]]}}\\"), QJsonObject{{QStringLiteral("["), QJsonArray{}}}});
    const QByteArray indented =
        QJsonDocument(QJsonArray{fullMode().toJson(), extra, minimalMode().toJson()}).toJson(QJsonDocument::Indented);
    // Of two keys with the same name the later counts.
    const QByteArray compact = Mode::encodeList({minimalMode()});
    // The compact list ends in "}]". Cutting those two characters leaves the mode open, so a
    // second "name" can be added before both are put back.
    const QByteArray twice = compact.left(compact.size() - 2) + R"(,"name":"Second"}])";

    for (const QByteArray& bytes : {indented, twice}) {
        SCOPED_TRACE(bytes.toStdString());
        QString error;
        const std::optional<QList<Mode>> decoded = Mode::decodeList(bytes, &error);
        ASSERT_TRUE(decoded) << error.toStdString();
        // The reference is Qt's parse of the whole document, so both routes must agree on every
        // mode, including which of the two names wins.
        EXPECT_EQ(decoded, Mode::fromJsonArray(QJsonDocument::fromJson(bytes).array()));
    }
    EXPECT_EQ(Mode::decodeList(twice)->at(0).name, QStringLiteral("Second"));

    // A mode that cannot be read before text that is not JSON: the whole text is what is wrong.
    QJsonObject badTemplate = minimalMode().toJson();
    badTemplate.insert(QStringLiteral("template"), QStringLiteral("spiral"));
    // The first mode is well-formed JSON with an unknown template. From the second, mid(1, size -
    // 3) drops the leading "[" and the final "}]", so its brace is never closed: [{"a":1}] would
    // give {"a":1.
    const QByteArray broken = "[" + QJsonDocument(badTemplate).toJson(QJsonDocument::Compact) + "," + compact.mid(1, compact.size() - 3) + "]";
    QString error;
    EXPECT_FALSE(Mode::decodeList(broken, &error));
    // The syntax error wins over the unknown template although it comes later in the text, so a
    // mode's own error may be reported only once the whole text is known to parse.
    EXPECT_TRUE(error.startsWith(QStringLiteral("not valid JSON"))) << error.toStdString();
}

TEST(ModeJson, NonFiniteFrameStillGivesAReadableFile)
{
    Mode mode = minimalMode();
    // JSON has no way to write NaN or infinity. Both must come back as 0 rather than make the file
    // unreadable, so the width of 800 is not restored.
    mode.windows.first().x = std::nan("");
    mode.windows.first().width = std::numeric_limits<double>::infinity();

    QString error;
    const std::optional<QList<Mode>> decoded = Mode::decodeList(Mode::encodeList({mode}), &error);
    ASSERT_TRUE(decoded) << error.toStdString();
    EXPECT_EQ(decoded->at(0).windows.at(0).x, 0);
    EXPECT_EQ(decoded->at(0).windows.at(0).width, 0);
}

namespace {

// One way to spoil a valid mode. The edit works in place on a copy of the JSON, and errorMentions
// is a piece of text the resulting error must contain, not the whole message.
struct BrokenMode {
    const char* what;
    std::function<void(QJsonObject&)> breakIt;
    const char* errorMentions;
};

void setKey(QJsonObject& object, const char* key, const QJsonValue& value)
{
    object.insert(QString::fromUtf8(key), value);
}

void removeKey(QJsonObject& object, const char* key)
{
    object.remove(QString::fromUtf8(key));
}

// Changes the first window of the mode.
void editWindow(QJsonObject& mode, const std::function<void(QJsonObject&)>& edit)
{
    // Array and object are copies, so the change has to be carried back up through both levels.
    QJsonArray windows = mode.value(QStringLiteral("windows")).toArray();
    QJsonObject first = windows.at(0).toObject();
    edit(first);
    windows.replace(0, first);
    mode.insert(QStringLiteral("windows"), windows);
}

std::function<void(QJsonObject&)> windowKey(const char* key, const QJsonValue& value)
{
    // The outer lambda runs long after this function has returned, so it captures by value; the
    // key is kept as a bare pointer and must be a string literal or live as long. The inner one
    // may use references because editWindow calls it before returning.
    return [=](QJsonObject& mode) { editWindow(mode, [&](QJsonObject& w) { setKey(w, key, value); }); };
}

std::function<void(QJsonObject&)> withoutWindowKey(const char* key)
{
    return [=](QJsonObject& mode) { editWindow(mode, [&](QJsonObject& w) { removeKey(w, key); }); };
}

std::function<void(QJsonObject&)> modeKey(const char* key, const QJsonValue& value)
{
    return [=](QJsonObject& mode) { setKey(mode, key, value); };
}

std::function<void(QJsonObject&)> withoutModeKey(const char* key)
{
    return [=](QJsonObject& mode) { removeKey(mode, key); };
}

std::function<void(QJsonObject&)> triggerKey(const char* key, const QJsonValue& value)
{
    return [=](QJsonObject& mode) {
        // Needs a mode that already has a trigger. Without one, toObject() gives an empty object,
        // and the error could then be about the missing "kind" instead of the key being tested.
        QJsonObject trigger = mode.value(QStringLiteral("trigger")).toObject();
        setKey(trigger, key, value);
        mode.insert(QStringLiteral("trigger"), trigger);
    };
}

QJsonObject validWindowJson()
{
    return window("a", 0, 0).toJson();
}

// A quoted fragment such as "\"id\"" expects the error to name the key; a bare one such as spiral
// or 800x600 expects the offending value or layout; windows[1] and quitApps[0] expect a position.
// Several rows are stricter than Qt: QUuid::fromString accepts an id in braces, but here it is an
// error. An index of 1e19 is whole yet above the qint64 limit of about 9.22e18, so it is refused
// rather than wrapped or clipped.
const BrokenMode brokenModes[] = {
    {"no id", withoutModeKey("id"), "\"id\""},
    {"no name", withoutModeKey("name"), "\"name\""},
    {"no windows", withoutModeKey("windows"), "\"windows\""},
    {"no hideOtherApps", withoutModeKey("hideOtherApps"), "\"hideOtherApps\""},
    {"no launchMissingApps", withoutModeKey("launchMissingApps"), "\"launchMissingApps\""},
    {"null name", modeKey("name", QJsonValue::Null), "\"name\""},
    {"id not a uuid", modeKey("id", QStringLiteral("not-a-uuid")), "\"id\""},
    {"id in braces", modeKey("id", QStringLiteral("{6F1C2D3E-4A5B-4C6D-8E7F-90A1B2C3D4E5}")), "\"id\""},
    {"id with extra digits", modeKey("id", QStringLiteral("6F1C2D3E-4A5B-4C6D-8E7F-90A1B2C3D4E5AA")), "\"id\""},
    {"id without dashes", modeKey("id", QStringLiteral("6F1C2D3E4A5B4C6D8E7F90A1B2C3D4E5")), "\"id\""},
    {"id with a non-hex digit", modeKey("id", QStringLiteral("6F1C2D3E-4A5B-4C6D-8E7F-90A1B2C3D4EG")), "\"id\""},
    {"id a number", modeKey("id", 7), "\"id\""},
    {"name a number", modeKey("name", 7), "\"name\""},
    {"windows an object", modeKey("windows", QJsonObject()), "\"windows\""},
    {"hideOtherApps a text", modeKey("hideOtherApps", QStringLiteral("true")), "\"hideOtherApps\""},
    {"launchMissingApps a number", modeKey("launchMissingApps", 1), "\"launchMissingApps\""},
    {"unknown template", modeKey("template", QStringLiteral("spiral")), "spiral"},
    {"template in other case", modeKey("template", QStringLiteral("MainStack")), "MainStack"},
    {"template a number", modeKey("template", 1), "\"template\""},
    {"trigger a text", modeKey("trigger", QStringLiteral("schedule")), "trigger"},
    {"trigger without kind", modeKey("trigger", QJsonObject()), "\"kind\""},
    {"unknown trigger kind", triggerKey("kind", QStringLiteral("onWake")), "onWake"},
    {"unknown trigger days", triggerKey("days", QStringLiteral("mondays")), "mondays"},
    {"minutes with a fraction", triggerKey("minutes", 90.5), "\"minutes\""},
    {"minutes as text", triggerKey("minutes", QStringLiteral("90")), "\"minutes\""},
    {"trigger bundleID a number", triggerKey("bundleID", 1), "\"bundleID\""},
    {"openItems a text", modeKey("openItems", QStringLiteral("https://example.org")), "\"openItems\""},
    {"openItems holding a number", modeKey("openItems", QJsonArray{QStringLiteral("a"), 1}), "\"openItems\""},
    {"openItems holding null", modeKey("openItems", QJsonArray{QJsonValue::Null}), "\"openItems\""},
    {"shortcutName a number", modeKey("shortcutName", 3), "\"shortcutName\""},
    {"layouts an array", modeKey("layouts", QJsonArray()), "\"layouts\""},
    {"layouts entry an object", modeKey("layouts", QJsonObject{{QStringLiteral("800x600"), QJsonObject()}}),
     "800x600"},
    {"layouts window without index",
     modeKey("layouts",
             QJsonObject{{QStringLiteral("800x600"),
                          QJsonArray{QJsonObject{{QStringLiteral("bundleID"), QStringLiteral("a")}}}}}),
     "800x600"},
    {"quitApps an object", modeKey("quitApps", QJsonObject()), "\"quitApps\""},
    {"quitApp without name",
     modeKey("quitApps", QJsonArray{QJsonObject{{QStringLiteral("bundleID"), QStringLiteral("slack")}}}), "\"name\""},
    {"quitApp not an object", modeKey("quitApps", QJsonArray{QStringLiteral("slack")}), "quitApps[0]"},
    {"wallpaper false", modeKey("wallpaper", false), "\"wallpaper\""},
    {"symbol an array", modeKey("symbol", QJsonArray()), "\"symbol\""},
    {"window not an object", modeKey("windows", QJsonArray{validWindowJson(), 5}), "windows[1]"},
    {"window without title", withoutWindowKey("title"), "\"title\""},
    {"window without index", withoutWindowKey("index"), "\"index\""},
    {"window without height", withoutWindowKey("height"), "\"height\""},
    {"window title null", windowKey("title", QJsonValue::Null), "\"title\""},
    {"index with a fraction", windowKey("index", 2.5), "\"index\""},
    {"index beyond 64 bits", windowKey("index", 1e19), "\"index\""},
    {"index a boolean", windowKey("index", true), "\"index\""},
    {"x as text", windowKey("x", QStringLiteral("10")), "\"x\""},
};

} // namespace

TEST(ModeJson, EveryDecodingErrorFailsTheModeAndTheWholeList)
{
    QJsonObject valid = minimalMode().toJson();
    // The trigger gives the trigger rows of the table something to edit. The two checks below
    // prove that the base is readable both alone and in a list, so a later failure comes from the
    // one edit.
    valid.insert(QStringLiteral("trigger"), ModeTrigger{ModeTrigger::Kind::schedule, {}, 60, {}}.toJson());
    ASSERT_TRUE(Mode::fromJson(valid));
    ASSERT_TRUE(Mode::decodeList(listOf(valid)));

    for (const BrokenMode& broken : brokenModes) {
        SCOPED_TRACE(broken.what);
        // A fresh copy for each row keeps the edits from adding up.
        QJsonObject json = valid;
        broken.breakIt(json);

        QString error;
        EXPECT_FALSE(Mode::fromJson(json, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(broken.errorMentions))) << error.toStdString();

        // One bad mode fails the whole list; the valid one before it is not returned alone, and
        // the error starts with the position of the bad one.
        QString listError;
        EXPECT_FALSE(Mode::decodeList(listOf(json), &listError));
        EXPECT_TRUE(listError.startsWith(QStringLiteral("modes[1]"))) << listError.toStdString();
    }
}

TEST(ModeJson, MalformedInputGivesACleanError)
{
    const QByteArray validMode = QJsonDocument(minimalMode().toJson()).toJson(QJsonDocument::Compact);
    // The valid list with one piece of text swapped for a broken one.
    const QByteArray validList = "[" + validMode + "]";
    // Checks that the text is there before replacing it: a swap that found nothing would leave the
    // list valid, and the case would fail for a misleading reason.
    auto withText = [&](const char* from, const QByteArray& to) {
        EXPECT_TRUE(validList.contains(from)) << from;
        return QByteArray(validList).replace(from, to);
    };

    // The byte cases each break UTF-8 differently: ff fe never occurs in it, ed a0 80 encodes the
    // surrogate U+D800, and c0 af is a two-byte form of "/". 1e400 is beyond the largest double,
    // about 1.8e308, and 92233720368547758070 is ten times the largest qint64. The 200000 nested
    // arrays must end in an error, not in a stack overflow.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"whitespace", QByteArray(" \n")},
        {"not JSON", QByteArray("modes: none")},
        {"truncated", "[" + validMode.left(validMode.size() / 2)},
        {"trailing garbage", validList + " x"},
        {"object at top", validMode},
        {"number at top", QByteArray("5")},
        {"null at top", QByteArray("null")},
        {"element a number", QByteArray("[1]")},
        {"element null", QByteArray("[null]")},
        {"invalid UTF-8 in a text", withText("Focus", "Fo\xff\xfe")},
        {"encoded surrogate", withText("Focus", "Fo\xed\xa0\x80")},
        {"overlong encoding", withText("Focus", "Fo\xc0\xaf")},
        {"invalid UTF-8 outside texts", validList + "\xc0"},
        {"deep nesting", QByteArray(200000, '[') + QByteArray(200000, ']')},
        {"number overflowing a double", withText("\"index\":0", "\"index\":1e400")},
        {"NaN literal", withText("\"x\":0", "\"x\":NaN")},
        {"Infinity literal", withText("\"x\":0", "\"x\":-Infinity")},
        {"integer beyond 64 bits", withText("\"index\":0", "\"index\":92233720368547758070")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_FALSE(Mode::decodeList(c.bytes, &error));
        EXPECT_FALSE(error.isEmpty());
    }

    // An empty array is a valid list with no modes, unlike empty input, which is an error above.
    const std::optional<QList<Mode>> empty = Mode::decodeList(QByteArray("[]"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_FALSE(Mode::fromJsonArray(QJsonObject()));
}

TEST(ModeRecords, AppCountCountsDistinctApplications)
{
    Mode mode = minimalMode();
    // Three windows but two bundle IDs: the second window of "a" adds nothing, whatever its index.
    mode.windows = {window("a", 0, 0), window("b", 0, 0), window("a", 1, 0)};
    EXPECT_EQ(mode.appCount(), 2);
    mode.windows.clear();
    EXPECT_EQ(mode.appCount(), 0);
}

TEST(ModeRecords, EqualityAndHashCoverEveryField)
{
    const Mode full = fullMode();
    Mode otherId = full;
    otherId.id = QUuid::createUuid();
    EXPECT_NE(full, otherId);

    // Equal values hash alike, also when built differently.
    Mode rebuilt = full;
    QMap<QString, QList<WindowSnapshot>> layouts;
    const QStringList signatures = full.layouts->keys();
    // Inserts the layouts in reverse. QMap keeps its keys sorted, so the finished map is the same
    // and neither equality nor hash may depend on how it was filled.
    for (auto it = signatures.crbegin(); it != signatures.crend(); ++it)
        layouts.insert(*it, full.layouts->value(*it));
    rebuilt.layouts = layouts;
    EXPECT_EQ(rebuilt, full);
    EXPECT_EQ(qHash(rebuilt, 7), qHash(full, 7));

    Mode zero = minimalMode();
    Mode negativeZero = zero;
    // -0.0 == 0.0 although their bits differ. A hash taken from the raw bits would break the rule
    // that equal values hash alike, and a QSet could then hold both.
    negativeZero.windows[0].x = -0.0;
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(qHash(zero), qHash(negativeZero));

    // Each field takes part: a set of one-field variants holds no duplicate.
    QList<Mode> variants{full};
    // Each change starts again from the full mode, so a variant differs from it in one place only.
    // The full mode itself is first in the list and is compared with the variants too.
    auto vary = [&](const std::function<void(Mode&)>& change) {
        Mode mode = full;
        change(mode);
        variants.append(mode);
    };
    vary([](Mode& m) { m.name += QLatin1Char('!'); });
    // Edits the mode's own windows only; the equal list stored under layouts is a separate value
    // and keeps the old title.
    vary([](Mode& m) { m.windows[1].title = QStringLiteral("x"); });
    vary([](Mode& m) { m.windows[1].index = 3; });
    vary([](Mode& m) { m.windows[1].height = 1; });
    vary([](Mode& m) { m.hideOtherApps = false; });
    vary([](Mode& m) { m.launchMissingApps = false; });
    vary([](Mode& m) { m.layoutTemplate.reset(); });
    vary([](Mode& m) { m.trigger->days = ModeTrigger::Days::everyDay; });
    vary([](Mode& m) { m.trigger->minutes.reset(); });
    vary([](Mode& m) { m.openItems->removeLast(); });
    vary([](Mode& m) { m.shortcutName.reset(); });
    vary([](Mode& m) { (*m.layouts)[QStringLiteral("800x600")] = {}; });
    vary([](Mode& m) { (*m.quitApps)[0].name = QStringLiteral("Slack Beta"); });
    vary([](Mode& m) { m.wallpaper.reset(); });
    vary([](Mode& m) { m.symbol = QStringLiteral("🎯"); });
    // The 16 modes give 120 pairs, all of which must differ. Unequal values may share a hash in
    // general, so the size check asks more than hashing promises; it is there to show a field left
    // out of qHash.
    QSet<size_t> hashes;
    for (int i = 0; i < variants.size(); ++i) {
        for (int j = i + 1; j < variants.size(); ++j)
            EXPECT_NE(variants.at(i), variants.at(j)) << i << " vs " << j;
        hashes.insert(qHash(variants.at(i)));
    }
    EXPECT_EQ(hashes.size(), variants.size());
}

TEST(ModeTriggerCases, NamesTitlesAndOrder)
{
    EXPECT_EQ(ModeTrigger::allKinds(),
              (QList<ModeTrigger::Kind>{ModeTrigger::Kind::displayConnected, ModeTrigger::Kind::displayDisconnected,
                                        ModeTrigger::Kind::appOpened, ModeTrigger::Kind::schedule}));
    EXPECT_EQ(ModeTrigger::allDays(), (QList<ModeTrigger::Days>{ModeTrigger::Days::everyDay,
                                                                ModeTrigger::Days::weekdays,
                                                                ModeTrigger::Days::weekends}));
    const QStringList kindNames{QStringLiteral("displayConnected"), QStringLiteral("displayDisconnected"),
                                QStringLiteral("appOpened"), QStringLiteral("schedule")};
    const QStringList kindTitles{QStringLiteral("When a display is connected"),
                                 QStringLiteral("When a display is disconnected"), QStringLiteral("When an app opens"),
                                 QStringLiteral("At a set time")};
    // name() and kindNamed() must be inverses. The names are also the values written to JSON, so
    // changing one makes stored modes unreadable, while a title is display text.
    for (int i = 0; i < 4; ++i) {
        const ModeTrigger::Kind kind = ModeTrigger::allKinds().at(i);
        EXPECT_EQ(ModeTrigger::name(kind), kindNames.at(i));
        EXPECT_EQ(ModeTrigger::kindNamed(kindNames.at(i)), kind);
        EXPECT_EQ(ModeTrigger::title(kind), kindTitles.at(i));
    }
    const QStringList dayNames{QStringLiteral("everyDay"), QStringLiteral("weekdays"), QStringLiteral("weekends")};
    const QStringList dayTitles{QStringLiteral("Every day"), QStringLiteral("Monday to Friday"),
                                QStringLiteral("Saturday and Sunday")};
    for (int i = 0; i < 3; ++i) {
        const ModeTrigger::Days days = ModeTrigger::allDays().at(i);
        EXPECT_EQ(ModeTrigger::name(days), dayNames.at(i));
        EXPECT_EQ(ModeTrigger::daysNamed(dayNames.at(i)), days);
        EXPECT_EQ(ModeTrigger::title(days), dayTitles.at(i));
    }
    // Lookup is exact: a different capital letter or an empty text gives no value instead of
    // falling back to a default.
    EXPECT_FALSE(ModeTrigger::kindNamed(QStringLiteral("Schedule")));
    EXPECT_FALSE(ModeTrigger::daysNamed(QString()));
}
