// Opening every function as the demo administrator meets it: each function code of the dispatcher's
// table whose form is registered is opened through the main window's OpenChild, offscreen, and timed
// from the call to the first paint of a widget the opening made (the form shows what it loads on
// opening by then). First on the demo database, then on a large demo (100k prospects, 100k
// contracts, 20k received stock cars). The slowest functions of each database are listed at the end,
// with those above the aims (150 ms on the demo, 500 ms on the large demo) marked.
#include "administration/adminforms.h"
#include "app/allforms.h"
#include "contracts/contractforms.h"
#include "core/datam.h"
#include "core/dispatch.h"
#include "core/mainf.h"
#include "core/sharedroutines.h"
#include "platform/ui/workforms.h"
#include "pricing/pricingforms.h"
#include "prospects/prospectforms.h"
#include "stock/stockforms.h"
#include "testing/loggedinclient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

enum class Demo { Plain, Large };

const char* demoName(Demo d) {
    return d == Demo::Plain ? "demo" : "large";
}

// Rows copied from the first row of a table, `n` times, with the columns of `vary` made unique
// from the row number ("printf" patterns of i).
void multiply(TestServer& server, const char* table, int n, const std::map<QString, QString>& vary) {
    QStringList names, values;
    for (const ColumnInfo& c : server.db().columns(QString::fromLatin1(table))) {
        names << c.name;
        const auto it = vary.find(c.name.toLower());
        values << (it != vary.end() ? it->second : QStringLiteral("t.") + c.name);
    }
    server.db().exec(
        QStringLiteral("with recursive k(i) as (select 1 union all select i + 1 from k where i < %1) "
                       "insert into %2 (%3) select %4 from k, (select * from %2 order by rowid "
                       "limit 1) t")
            .arg(n)
            .arg(QString::fromLatin1(table), names.join(u", "), values.join(u", ")));
}

void enlarge(TestServer& server) {
    multiply(
        server, "jxs_gkjd", 100000,
        {{"zyh", "printf('B%09d', i)"}, {"khdw", "printf('客户%06d', i)"}, {"sj", "printf('139%08d', i)"}});
    multiply(server, "xsht", 100000,
             {{"htbh", "printf('BH%08d', i)"},
              {"gkjdh", "printf('B%09d', i)"},
              {"dph", "printf('LBENCH%011d', i)"}});
    // The receiving triggers make the stock rows and vehicle records, as in daily work.
    multiply(server, "jxsrknr", 20000, {{"dph", "printf('LSTOCK%011d', i)"}});
    server.exec(QStringLiteral("analyze"));
}

// The logged-in client and its main window on one of the databases.
struct Session {
    Demo demo;
    std::unique_ptr<LoggedInClient> client;
    Tmainf* frame = nullptr;

    explicit Session(Demo d) : demo(d), client(std::make_unique<LoggedInClient>()) {
        if (d == Demo::Large) enlarge(client->server());
        RegisterAllForms();
        frame = new Tmainf;
        frame->showMaximized();
        QApplication::processEvents();
        client->dialogs().setLenient(true);
        client->dialogs().setLenientModals(true);
    }
    ~Session() {
        if (mainf) {
            mainf->UpgradeStarted = QStringLiteral("1");
            delete mainf;
        }
    }
};

std::unique_ptr<Session>& session() {
    static std::unique_ptr<Session> s;
    return s;
}

Session& sessionFor(Demo d) {
    if (!session() || session()->demo != d) {
        session().reset();
        session() = std::make_unique<Session>(d);
    }
    return *session();
}

// Records when widgets are painted.
class PaintWatch : public QObject {
  public:
    QElapsedTimer clock;
    std::vector<std::pair<QPointer<QWidget>, qint64>> paints;

    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o->isWidgetType())
            paints.emplace_back(static_cast<QWidget*>(o), clock.nsecsElapsed());
        return false;
    }
};

// The worst time of each function, by database.
std::map<std::pair<Demo, QString>, double>& worst() {
    static std::map<std::pair<Demo, QString>, double> w;
    return w;
}

// Opens the function, waits for the first paint of a widget the opening made, and closes what it
// opened. Answers the milliseconds, negative when nothing was painted.
double openOnce(Session& s, const QString& code) {
    const QWidgetList before = QApplication::allWidgets();
    const QSet<QWidget*> existing(before.begin(), before.end());
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    watch.clock.start();
    s.frame->OpenChild(code);
    qint64 first = -1;
    const auto firstPaint = [&] {
        for (const auto& [w, at] : watch.paints)
            if (w && !existing.contains(w.data())) return at;
        return qint64(-1);
    };
    while ((first = firstPaint()) < 0 && watch.clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    qApp->removeEventFilter(&watch);
    s.frame->CloseOtherForms(nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!existing.contains(w) && w->isVisible()) w->close();
    QApplication::processEvents();
    return first < 0 ? -1.0 : double(first) / 1e6;
}

void BM_OpenFunction(benchmark::State& state, Demo demo, QString code) {
    Session& s = sessionFor(demo);
    double most = 0;
    for (auto _ : state) {
        const double ms = openOnce(s, code);
        if (ms < 0) {
            state.SkipWithError("nothing was painted");
            return;
        }
        state.SetIterationTime(ms / 1e3);
        most = std::max(most, ms);
    }
    worst()[{demo, code}] = most;
}

// The codes that open a registered form of their own (no hand-over to other programs, no modal
// chooser of the order entry, no closing of the main window).
QStringList functionCodes() {
    Session& s = sessionFor(Demo::Plain);
    (void)s;
    QStringList out;
    for (const FunctionCodeRow& row : FunctionCodeTable()) {
        if (!row.formClass || !Forms().contains(QString::fromLatin1(row.formClass))) continue;
        switch (row.special) {
        case DispatchSpecial::AfterSales:
        case DispatchSpecial::Upgrade:
        case DispatchSpecial::CloseMain:
        case DispatchSpecial::Nothing:
        case DispatchSpecial::SendSms:
        case DispatchSpecial::ChangePassword:
            continue;
        default:
            break;
        }
        const QString code = QString::fromLatin1(row.code);
        if (!out.contains(code)) out << code;
    }
    return out;
}

void printSlowest(Demo demo, double aimMs) {
    std::vector<std::pair<double, QString>> rows;
    for (const auto& [key, ms] : worst())
        if (key.first == demo) rows.emplace_back(ms, key.second);
    std::sort(rows.rbegin(), rows.rend());
    std::printf("\nslowest on the %s database (aim %.0f ms):\n", demoName(demo), aimMs);
    for (size_t i = 0; i < rows.size() && i < 15; ++i) {
        const FunctionCodeRow* row = FindFunctionCode(rows[i].second);
        std::printf("  %8.1f ms  %-8s %-24s %s\n", rows[i].first, qPrintable(rows[i].second),
                    row && row->formClass ? row->formClass : "", rows[i].first > aimMs ? "over the aim" : "");
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QStringList codes = functionCodes();
    for (Demo demo : {Demo::Plain, Demo::Large})
        for (const QString& code : codes)
            benchmark::RegisterBenchmark(
                (std::string("BM_OpenFunction/") + demoName(demo) + "/" + code.toStdString()).c_str(),
                [demo, code](benchmark::State& st) { BM_OpenFunction(st, demo, code); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(2);
    benchmark::RunSpecifiedBenchmarks();
    printSlowest(Demo::Plain, 150);
    printSlowest(Demo::Large, 500);
    session().reset();
    benchmark::Shutdown();
    return 0;
}
