#include "asset_bundle.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Store
{
    QMutex mutex;
    QHash<QString, QByteArray> texts;
};

Store &store()
{
    static Store s;
    return s;
}

QByteArray readResource(const QString &key)
{
    const QString path = QStringLiteral(":/") + key;
    // A resource folder opens like an empty file; it is no asset.
    if (!QFileInfo(path).isFile())
        throw AssetError("asset \"" + key.toStdString() + "\": no such asset");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AssetError("asset \"" + key.toStdString() + "\": " + file.errorString().toStdString());
    const qint64 size = file.size();
    QByteArray bytes;
    bytes.reserve(qsizetype(size) + AssetBundle::kReadAhead);
    bytes.resize(qsizetype(size));
    if (file.read(bytes.data(), size) != size)
        throw AssetError("asset \"" + key.toStdString() + "\": " + file.errorString().toStdString());
    return bytes;
}

} // namespace

QByteArray AssetBundle::load(const QString &key)
{
    Store &s = store();
    {
        QMutexLocker lock(&s.mutex);
        const auto it = s.texts.constFind(key);
        if (it != s.texts.constEnd())
            return *it;
    }
    // Read outside the lock: the large assets take a while to inflate. Two
    // first reads of one key both read it; the first one kept wins.
    QByteArray bytes = readResource(key);
    QMutexLocker lock(&s.mutex);
    const auto it = s.texts.constFind(key);
    if (it != s.texts.constEnd())
        return *it;
    s.texts.insert(key, bytes);
    return bytes;
}

QCoro::Task<QByteArray> AssetBundle::loadString(QString key)
{
    co_return load(key);
}

bool AssetBundle::hasReadAhead(const QByteArray &bytes)
{
    // Only the room after the data counts: capacity() also counts room
    // before it, which a removal from the front leaves behind. data_ptr()
    // is only a view of the buffer here; nothing is written or detached.
    return const_cast<QByteArray &>(bytes).data_ptr().freeSpaceAtEnd() >= kReadAhead;
}

void AssetBundle::clearForTesting()
{
    Store &s = store();
    QMutexLocker lock(&s.mutex);
    s.texts.clear();
}
