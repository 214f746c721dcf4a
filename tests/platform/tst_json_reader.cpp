// The strict JSON reader every record parser uses: what each typed access
// accepts, and how an error names where it happened.
#include <QtTest>

#include <string>

#include "json/json_reader.h"

namespace {

// What one access on key "v" gave, as text: the value, "absent", or the
// error.
QString readV(const json::ObjectReader &r, const QString &access)
{
    // An empty optional becomes "absent"; otherwise the value goes through the given formatter.
    const auto text = [](const auto &optional, auto show) {
        return optional ? show(*optional) : QStringLiteral("absent");
    };
    const auto number = [](qint64 n) { return QString::number(n); };
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    const auto string = [](const QString &s) { return s; };
    // An array is shown by its element count, e.g. [1, 2] gives "array of 2".
    const auto array = [](simdjson::dom::array a) { return QStringLiteral("array of %1").arg(a.size()); };
    const auto object = [](simdjson::dom::object) { return QStringLiteral("object"); };
    // A JsonFormatError message is returned as the result, so values and errors are compared in
    // one column of the data.
    try {
        if (access == QLatin1String("requireInt"))
            return number(r.requireInt("v"));
        if (access == QLatin1String("optionalInt"))
            return text(r.optionalInt("v"), number);
        if (access == QLatin1String("requireString"))
            return r.requireString("v");
        if (access == QLatin1String("optionalString"))
            return text(r.optionalString("v"), string);
        if (access == QLatin1String("requireBool"))
            return flag(r.requireBool("v"));
        if (access == QLatin1String("optionalBool"))
            return text(r.optionalBool("v"), flag);
        if (access == QLatin1String("requireArray"))
            return array(r.requireArray("v"));
        if (access == QLatin1String("optionalArray"))
            return text(r.optionalArray("v"), array);
        if (access == QLatin1String("requireObject"))
            return object(r.requireObject("v"));
        if (access == QLatin1String("optionalObject"))
            return text(r.optionalObject("v"), object);
    } catch (const JsonFormatError &e) {
        return QString::fromUtf8(e.what());
    }
    // An access name that matches none of the above stops the whole run; this also means the
    // function never falls off its end.
    qFatal("unknown access");
}

// Albums, each with an id and optional songs, each with an id; either one
// answer object or a list of them.
void readAnswer(simdjson::dom::element root)
{
    // Each answer object is read as albums, each of which needs an integer id and may have songs,
    // each of which needs an integer id. The rows show that an album with no songs key and an
    // albums value of null both read without error.
    const auto answer = [](const json::ObjectReader &r) {
        r.forEachObjectIn("albums", [](const json::ObjectReader &album) {
            album.requireInt("id");
            album.forEachObjectIn("songs", [](const json::ObjectReader &song) { song.requireInt("id"); });
        });
    };
    // When the root is an array, each element is read as its own answer; errors then start with
    // "element i: ".
    if (root.is_array())
        json::forEachObject(root, [&](simdjson::dom::element el) { answer(json::ObjectReader(el)); });
    else
        answer(json::ObjectReader(root));
}

} // namespace

class TestJsonReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedAccess_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("expected");

        // Errors raised by a typed access start with the key in quotes, e.g. key "v": missing.
        const auto got = [](const char *what) { return QStringLiteral("key \"v\": ") + QLatin1String(what); };
        QTest::newRow("integer") << QByteArray(R"({"v": 12})") << QStringLiteral("requireInt")
                                 << QStringLiteral("12");
        // The smallest 64-bit value is accepted, while 2^63 (the row after next) is out of range.
        QTest::newRow("negative integer")
            << QByteArray(R"({"v": -9223372036854775808})") << QStringLiteral("requireInt")
            << QStringLiteral("-9223372036854775808");
        // 12.0 is refused even though it is a whole number, because the number was written with a
        // fraction.
        QTest::newRow("integer written with a fraction")
            << QByteArray(R"({"v": 12.0})") << QStringLiteral("requireInt")
            << got("expected integer, got number with fraction or exponent");
        QTest::newRow("integer written with an exponent")
            << QByteArray(R"({"v": 1e3})") << QStringLiteral("optionalInt")
            << got("expected integer, got number with fraction or exponent");
        QTest::newRow("integer past 64 signed bits")
            << QByteArray(R"({"v": 9223372036854775808})") << QStringLiteral("requireInt")
            << got("expected integer, got integer out of range");
        QTest::newRow("integer as text") << QByteArray(R"({"v": "12"})") << QStringLiteral("requireInt")
                                         << got("expected integer, got string");
        QTest::newRow("required missing")
            << QByteArray(R"({"w": 1})") << QStringLiteral("requireInt") << got("missing");
        QTest::newRow("required null")
            << QByteArray(R"({"v": null})") << QStringLiteral("requireString") << got("is null");
        // Missing and null both read as absent for the optional accessors, but a value of the
        // wrong type still throws, as the row after shows.
        QTest::newRow("optional missing")
            << QByteArray(R"({})") << QStringLiteral("optionalString") << QStringLiteral("absent");
        QTest::newRow("optional null")
            << QByteArray(R"({"v": null})") << QStringLiteral("optionalInt") << QStringLiteral("absent");
        QTest::newRow("optional of the wrong type")
            << QByteArray(R"({"v": 1})") << QStringLiteral("optionalString")
            << got("expected string, got integer");
        QTest::newRow("text") << QByteArray(R"({"v": "福音 \u0041"})") << QStringLiteral("requireString")
                              << QStringLiteral("福音 A");
        // An empty string is a value, not absent.
        QTest::newRow("empty text") << QByteArray(R"({"v": ""})") << QStringLiteral("optionalString")
                                    << QStringLiteral("");
        QTest::newRow("flag") << QByteArray(R"({"v": false})") << QStringLiteral("requireBool")
                              << QStringLiteral("false");
        QTest::newRow("flag as a number") << QByteArray(R"({"v": 1})") << QStringLiteral("optionalBool")
                                          << got("expected boolean, got integer");
        QTest::newRow("flag as text") << QByteArray(R"({"v": "true"})") << QStringLiteral("requireBool")
                                      << got("expected boolean, got string");
        QTest::newRow("array") << QByteArray(R"({"v": [1, 2]})") << QStringLiteral("requireArray")
                               << QStringLiteral("array of 2");
        QTest::newRow("array that is an object")
            << QByteArray(R"({"v": {}})") << QStringLiteral("optionalArray")
            << got("expected array, got object");
        QTest::newRow("object") << QByteArray(R"({"v": {"a": 1}})") << QStringLiteral("optionalObject")
                                << QStringLiteral("object");
        QTest::newRow("object that is an array")
            << QByteArray(R"({"v": []})") << QStringLiteral("requireObject")
            << got("expected object, got array");
        // A lookup finds the first of duplicate keys; so must the one walk
        // a key set makes.
        QTest::newRow("duplicate keys")
            << QByteArray(R"({"v": 1, "v": "x"})") << QStringLiteral("requireInt") << QStringLiteral("1");
    }
    // Each row is read both by lookup and through a key set: both ways agree.
    void typedAccess()
    {
        QFETCH(QByteArray, object);
        QFETCH(QString, access);
        QFETCH(QString, expected);
        const auto doc = json::Document::parse(object);
        // The key set is static and built once; "v" is one of its names, and it also holds names
        // the rows never use.
        static const json::KeySet keys { "id", "v", "name" };
        QCOMPARE(readV(json::ObjectReader(doc->root()), access), expected);
        // The same object is read again through the key set, so both ways must agree on values and
        // on errors alike.
        QCOMPARE(readV(json::ObjectReader(doc->root(), keys), access), expected);
    }

    void placesInErrors_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("error"); // empty: read

        // The second album has no songs, which is accepted.
        QTest::newRow("well formed") << QByteArray(
            R"({"albums": [{"id": 1, "songs": [{"id": 2}]}, {"id": 3}]})")
                                     << QString();
        QTest::newRow("no albums") << QByteArray(R"({"albums": null})") << QString();
        // An error at the root carries no place prefix.
        QTest::newRow("root is no object")
            << QByteArray(R"("albums")") << QStringLiteral("expected object, got string");
        // When the list itself has the wrong type, the error names its key and no index.
        QTest::newRow("list is no array") << QByteArray(R"({"albums": {}})")
                                          << QStringLiteral(R"(key "albums": expected array, got object)");
        // The index is zero-based: "3" is the third album, albums[2].
        QTest::newRow("entry of a list")
            << QByteArray(R"({"albums": [{"id": 1}, {"id": 2}, {"id": "3"}]})")
            << QStringLiteral(R"(albums[2]: key "id": expected integer, got string)");
        QTest::newRow("entry that is no object") << QByteArray(R"({"albums": [{"id": 1}, "x"]})")
                                                 << QStringLiteral("albums[1]: expected object, got string");
        // Places nest with dots, and the innermost key comes last.
        QTest::newRow("nested entry") << QByteArray(R"({"albums": [{"id": 1, "songs": [{"id": 2}, {}]}]})")
                                      << QStringLiteral(R"(albums[0].songs[1]: key "id": missing)");
        // The element index of the answer list comes before the path inside it.
        QTest::newRow("element of a list of answers")
            << QByteArray(R"([{"albums": []}, {"albums": [{"id": null}]}])")
            << QStringLiteral(R"(element 1: albums[0]: key "id": is null)");
        QTest::newRow("element that is no object")
            << QByteArray(R"([{}, 3])") << QStringLiteral("element 1: expected object, got integer");
    }
    void placesInErrors()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, error);
        const auto doc = json::Document::parse(document);
        // If the read succeeds, the row must expect no error; if it throws, the message must match
        // exactly.
        try {
            readAnswer(doc->root());
            QVERIFY2(error.isEmpty(), "read without an error");
        } catch (const JsonFormatError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }

    void notJsonIsAFormatError()
    {
        // A truncated document must throw JsonFormatError.
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, json::Document::parse(QByteArray("{\"v\": ")));
    }
};

QTEST_GUILESS_MAIN(TestJsonReader)
#include "tst_json_reader.moc"
