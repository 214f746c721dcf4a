// The asset bundle: assets are read once per run and kept; a missing asset
// is an error.
#include <QtTest>

#include "bloc/asset_bundle.h"
#include "repositories/album_category_data_provider.h"
#include "support/await.h"

class TestAssetBundle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { AssetBundle::clearForTesting(); }

    void readsOnceAndKeeps()
    {
        const QByteArray first = AssetBundle::load("assets/albumCategory.json");
        QFile file(":/assets/albumCategory.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(first, file.readAll());
        // The same bytes, not a second read.
        QCOMPARE(AssetBundle::load("assets/albumCategory.json").constData(), first.constData());
        QVERIFY(AssetBundle::hasReadAhead(first));
        // The assets are resources of the app library (this also keeps the
        // library, and with it the resources, linked into this test).
        QVERIFY(!parseAlbumCategory(first).isEmpty());
    }

    void missingAsset_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("unknown") << "assets/nothing.json";
        QTest::newRow("empty") << "";
    }
    void missingAsset()
    {
        QFETCH(QString, key);
        QVERIFY_THROWS_EXCEPTION(AssetError, AssetBundle::load(key));
        QVERIFY_THROWS_EXCEPTION(AssetError, await(AssetBundle::loadString(key)));
    }

    void readAheadOfOtherBuffers()
    {
        QVERIFY(!AssetBundle::hasReadAhead(QByteArray::fromRawData("[]", 2)));
        QByteArray tight(10, 'x');
        tight.squeeze();
        QVERIFY(!AssetBundle::hasReadAhead(tight));
    }

    // Only room after the end counts: a buffer whose front was removed keeps
    // that room before its data, where a read ahead must not go.
    void readAheadIsRoomAfterTheEnd_data()
    {
        QTest::addColumn<qsizetype>("front"); // bytes removed from the front
        QTest::addColumn<qsizetype>("after"); // room left after the data
        QTest::addColumn<bool>("readAhead");
        const qsizetype n = AssetBundle::kReadAhead;
        QTest::newRow("room after") << qsizetype(0) << 4 * n << true;
        QTest::newRow("front removed, room after") << n << n << true;
        QTest::newRow("front removed, room only before") << 2 * n << qsizetype(8) << false;
    }
    void readAheadIsRoomAfterTheEnd()
    {
        QFETCH(qsizetype, front);
        QFETCH(qsizetype, after);
        QFETCH(bool, readAhead);
        const QByteArray list = AssetBundle::load("assets/albumCategory.json");
        QByteArray bytes;
        bytes.reserve(front + list.size() + after);
        bytes.append(QByteArray(front, ' '));
        bytes.append(list);
        bytes.remove(0, front);
        QCOMPARE(bytes, list);
        QCOMPARE(bytes.capacity() - bytes.size(), front + after);
        QCOMPARE(AssetBundle::hasReadAhead(bytes), readAhead);
        // In place or copied first, the parse is the same.
        QCOMPARE(parseAlbumCategory(bytes), parseAlbumCategory(QByteArray(list.constData(), list.size())));
    }
};

QTEST_GUILESS_MAIN(TestAssetBundle)
#include "tst_asset_bundle.moc"
