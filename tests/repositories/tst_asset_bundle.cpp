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
};

QTEST_GUILESS_MAIN(TestAssetBundle)
#include "tst_asset_bundle.moc"
