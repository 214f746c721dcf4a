/*
 * Checks a preferences store kept in an INI file on a temporary path. Most tests open a store
 * through open(), write to it, and let it go out of scope. They then open a second store on the
 * same path and read back what reached the file. The rows cover strings holding characters that
 * INI text gives meaning to, 64-bit integers at both ends of their range, text that is no number,
 * removal, overwriting and flush. init gives each test a fresh temporary folder, so no test sees
 * keys written by another.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "qt/qsettings_preferences_store.h"

// Preferences in a real INI file: what is written reads back at once and
// after the file has been reopened, whatever the text holds.
class TestPreferencesStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Reset by init for every test and shared by each store a test opens, so a reopened store
    // reads the file the first one wrote.
    QString m_path;

    // Builds a new store on the same path each time. The tests end the first store's block before
    // calling this again, so the second store can only learn the values from the file.
    std::unique_ptr<QSettingsPreferencesStore> open()
    {
        return std::make_unique<QSettingsPreferencesStore>(m_path);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // A folder that does not exist yet, as on a first run.
        m_path = m_dir->filePath("config/Lumora/preferences.ini");
    }

    void stringsRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("host") << "cfg-a.edge-one.localhost:8443/conf";
        QTest::newRow("empty") << "";
        // Commas, quotes, semicolons, equals signs, a leading @, backslashes and newlines all
        // carry meaning in INI text. Each such row checks that the value is escaped on write and
        // comes back as the same plain string.
        QTest::newRow("pool JSON with commas and quotes")
            << R"([{"failedCount":0,"url":"a.example"},{"failedCount":2,"url":"b.example/conf"}])";
        QTest::newRow("comma only") << "a,b";
        QTest::newRow("semicolon and equals") << "k=v; x=y";
        QTest::newRow("leading and trailing blanks") << "  padded  ";
        QTest::newRow("at sign first") << "@Variant(junk)";
        QTest::newRow("backslashes") << R"(C:\path\to\x)";
        QTest::newRow("newlines") << "line 1\nline 2\r\n";
        QTest::newRow("Chinese") << QStringLiteral("喜乐的心，乃是良药");
        QTest::newRow("digits") << "0042";
    }
    void stringsRoundTrip()
    {
        QFETCH(QString, value);
        const QString key = "PREF_KEY_CDN_VERSION_URL_POOL";
        {
            auto store = open();
            // Holds only because init made a new folder, so each data row starts from a file
            // without the key.
            QVERIFY(!store->containsKey(key));
            store->setString(key, value);
            QCOMPARE(store->getString(key), std::optional<QString>(value)); // at once
        }
        auto reopened = open();
        // The key must survive on disk, not only in the store that wrote it.
        QVERIFY(reopened->containsKey(key));
        QCOMPARE(reopened->getString(key), std::optional<QString>(value));
    }

    void integersRoundTrip_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::newRow("zero") << qint64(0);
        QTest::newRow("version") << qint64(7);
        QTest::newRow("negative") << qint64(-12);
        // 1 << 40 is 1099511627776, which needs more than 32 bits, so a store that narrowed to int
        // would fail this row.
        QTest::newRow("beyond 32 bits") << (qint64(1) << 40);
        QTest::newRow("largest") << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min();
    }
    void integersRoundTrip()
    {
        QFETCH(qint64, value);
        {
            auto store = open();
            store->setInt("PREF_KEY_CDN_VERSION", value);
            QCOMPARE(store->getInt("PREF_KEY_CDN_VERSION"), std::optional<qint64>(value));
        }
        auto reopened = open();
        QCOMPARE(reopened->getInt("PREF_KEY_CDN_VERSION"), std::optional<qint64>(value));
    }

    void getIntOfTextThatIsNoNumberIsAbsent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("word") << "seven";
        QTest::newRow("empty") << "";
        QTest::newRow("fraction") << "1.5";
        // Twenty digits, above the qint64 largest of 9223372036854775807, so the parse overflows
        // and must give nullopt rather than a wrapped or clamped number.
        QTest::newRow("too large") << "99999999999999999999";
    }
    void getIntOfTextThatIsNoNumberIsAbsent()
    {
        QFETCH(QString, text);
        auto store = open();
        store->setString("k", text);
        // Text that does not parse is absent for getInt. An absent key gives nullopt for both
        // getters, unlike a stored empty string, which reads back as an engaged optional.
        QCOMPARE(store->getInt("k"), std::nullopt);
        QCOMPARE(store->getInt("missing"), std::nullopt);
        QCOMPARE(store->getString("missing"), std::nullopt);
    }

    void removeForgetsTheKeyOnDiskToo()
    {
        {
            auto store = open();
            store->setString("PREF_KEY_CDN_IMAGE", "img.example");
            store->setString("PREF_KEY_CDN_HTML", "pages.example");
            // Flushed first so the key is already in the file when it is removed; the reopen then
            // proves the removal reached disk and left the other key alone.
            QVERIFY(store->flush());
            store->remove("PREF_KEY_CDN_IMAGE");
            QVERIFY(!store->containsKey("PREF_KEY_CDN_IMAGE"));
            QCOMPARE(store->getString("PREF_KEY_CDN_IMAGE"), std::nullopt);
        }
        auto reopened = open();
        QVERIFY(!reopened->containsKey("PREF_KEY_CDN_IMAGE"));
        QCOMPARE(reopened->getString("PREF_KEY_CDN_HTML"), std::optional<QString>("pages.example"));
    }

    void overwriteKeepsTheLastValue()
    {
        auto store = open();
        store->setInt("v", 1);
        // Writes of different types to one key: the last write wins whatever its type.
        store->setString("v", "text now");
        QCOMPARE(store->getString("v"), std::optional<QString>("text now"));
        store->setInt("v", 3);
        QCOMPARE(store->getInt("v"), std::optional<qint64>(3));
    }

    void flushWritesTheFile()
    {
        auto store = open();
        store->setString("PREF_KEY_CDN_DT_URL", "lumora.example");
        // The raw file bytes are read while the store is still alive, so this passes only if flush
        // has already put the value in the file.
        QVERIFY(store->flush());
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("lumora.example"));
    }
};

QTEST_GUILESS_MAIN(TestPreferencesStore)
#include "tst_preferences_store.moc"
