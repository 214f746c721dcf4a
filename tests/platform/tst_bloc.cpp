#include <QTest>

#include <chrono>
#include <memory>
#include <variant>

#include <qcoro/qcorotimer.h>

#include "bloc/bloc.h"

namespace {

struct Idle
{
};
struct Busy
{
};
struct Done
{
    int steps = 0;
};
using ProbeState = std::variant<Idle, Busy, Done>;

// What the test can still read once the processor is gone.
struct Probe
{
    bool destroyed = false;
    bool destroyedWhileHandling = false;
    bool handlerEnded = false;
};

enum class Start { Callable, MemberHandler };

struct Go
{
    bool wait = false;
    Start start = Start::Callable;
};

class ProbeBloc : public Bloc<ProbeState>
{
public:
    explicit ProbeBloc(Probe *probe)
        : Bloc(Idle {})
        , m_probe(probe)
    { }
    ~ProbeBloc() override { m_probe->destroyed = true; }

    void add(Go go)
    {
        if (go.start == Start::Callable)
            launch([this, go] { return onGo(go, m_probe); });
        else
            launch(&ProbeBloc::onGo, go, m_probe);
    }

private:
    QCoro::Task<> onGo(Go go, Probe *probe)
    {
        emitState(Busy {});
        if (go.wait) {
            auto pause = QCoro::sleepFor(std::chrono::milliseconds(5));
            co_await pause;
        }
        probe->destroyedWhileHandling = probe->destroyed;
        ++m_steps;
        emitState(Done { m_steps });
        probe->handlerEnded = true;
    }

    Probe *m_probe;
    int m_steps = 0;
};

QString nameOf(const ProbeState &s)
{
    return std::visit(
        [](const auto &alt) -> QString {
            using T = std::decay_t<decltype(alt)>;
            if constexpr (std::is_same_v<T, Idle>)
                return QStringLiteral("Idle");
            else if constexpr (std::is_same_v<T, Busy>)
                return QStringLiteral("Busy");
            else
                return QStringLiteral("Done");
        },
        s);
}

} // namespace

Q_DECLARE_METATYPE(Start)

// A running handler holds its processor from its first line to its end.
class TestBloc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The listener drops the last owner at the first state; the handler
    // goes on (at once, or after a wait) and must still find its processor.
    void listenerDropsLastOwner_data()
    {
        QTest::addColumn<bool>("wait");
        QTest::addColumn<Start>("start");
        QTest::newRow("finishes at once, callable") << false << Start::Callable;
        QTest::newRow("finishes at once, member handler") << false << Start::MemberHandler;
        QTest::newRow("finishes after a wait, callable") << true << Start::Callable;
        QTest::newRow("finishes after a wait, member handler") << true << Start::MemberHandler;
    }
    void listenerDropsLastOwner()
    {
        QFETCH(bool, wait);
        QFETCH(Start, start);

        Probe probe;
        auto owner = std::make_shared<ProbeBloc>(&probe);
        ProbeBloc *bloc = owner.get();
        QObject context;
        QStringList seen;
        bloc->listen(&context, [&](const ProbeState &s) {
            seen << nameOf(s);
            if (std::holds_alternative<Busy>(s))
                owner.reset();
        });

        bloc->add(Go { wait, start });
        QVERIFY(!owner);
        if (wait) {
            QVERIFY(!probe.destroyed);
            QTRY_VERIFY(probe.handlerEnded);
        }
        QVERIFY(probe.handlerEnded);
        QVERIFY(!probe.destroyedWhileHandling);
        // Every state still reached the listener, and the processor went
        // as soon as its handler was done.
        QCOMPARE(seen, QStringList({ "Busy", "Done" }));
        QVERIFY(probe.destroyed);
    }
};

QTEST_MAIN(TestBloc)
#include "tst_bloc.moc"
