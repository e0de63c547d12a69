// Saving forms the way the demo's operators do, through the socket server as `./run` does: a new
// showroom prospect in the prospect editor opened over the prospect list (潜在客户管理), as the
// administrator and as the salesperson 张伟, timed from the press of "保存" until the editor closed
// (the list and its visit tabs read again by then); the reception keeps the editor's default test-drive
// answer "是", so its test-drive record is written too. The aim is 300 ms on the demo.
#include "app/allforms.h"
#include "bench/benchfigures.h"
#include "core/datam.h"
#include "core/mainf.h"
#include "platform/text/utf8.h"
#include "platform/ui/workforms.h"
#include "prospects/gkjd.h"
#include "prospects/gkjdxj.h"
#include "testing/loggedinclient.h"
#include "testing/loggedintransport.h"

#include <QApplication>
#include <QCheckBox>
#include <QTabBar>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

constexpr double kAimMs = 300;
const char* const kNotes20 = "客户想买一辆家用轿车比较关注油耗和空间预算十五万";

LoginAs operatorNamed(const QString& name) {
    LoginAs who;
    who.op = name;
    if (name != QStringLiteral("管理员")) who.password = QStringLiteral("123456");
    return who;
}

// The logged-in client over the socket and its main window with the prospect list open.
struct Session {
    QString op;
    std::unique_ptr<LoggedInClient> client;
    Tmainf* frame = nullptr;
    int saved = 0;

    explicit Session(const QString& name) : op(name) {
        SetLoggedInTransport(Transport::Socket);
        client = std::make_unique<LoggedInClient>(operatorNamed(name));
        SetLoggedInTransport(Transport::InProcess);
        // The salesperson's limit of pending prospects stays out of the way of the repeated saves.
        client->server().exec(QStringLiteral("update cssz set mc = '100000' where bh = 'K1'"));
        RegisterAllForms();
        frame = new Tmainf;
        frame->showMaximized();
        QApplication::processEvents();
        client->dialogs().setLenient(true);
        client->dialogs().setLenientModals(true);
        frame->OpenChild(QStringLiteral("GKJD"));
        QApplication::processEvents();
        // The operator searches the list, and its tabs of unregistered visits when they show.
        auto* list = qobject_cast<Tgkjdf*>(frame->FindForm(QStringLiteral("gkjdf")));
        if (!list) return;
        // The demo's receptions lie in the days before the real date; the server's clock of the
        // benchmark stands elsewhere, so the list is searched without its date range.
        list->Dates.enabled->setChecked(false);
        for (int tab : {Tgkjdf::Showroom, Tgkjdf::Calls, Tgkjdf::Web, Tgkjdf::Pending})
            if (list->Tabs->isTabVisible(tab)) {
                list->Tabs->setCurrentIndex(tab);
                list->SearchAction->run();
            }
        QApplication::processEvents();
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

Session& sessionFor(const QString& op) {
    if (!session() || session()->op != op) {
        session().reset();
        session() = std::make_unique<Session>(op);
    }
    return *session();
}

// A complete showroom reception in a new editor, its mobile new each time.
std::unique_ptr<Tgkjdxjf> filledEditor(Session& s) {
    Tgkjdxjf::PrepareNewProspect(QStringLiteral("ld"));
    auto form = std::make_unique<Tgkjdxjf>();
    form->OpenMode = QStringLiteral("new");
    form->SourceKind = QStringLiteral("ld");
    form->show();
    QApplication::processEvents();
    const QString mobile = QStringLiteral("1770%1").arg(++s.saved, 7, 10, QLatin1Char('0'));
    const std::pair<const char*, QString> values[] = {
        {"khdw", S("王先生")},     {"lxdh", mobile},          {"khlb", S("B级")},   {"cx", S("远澜S5")},
        {"xh", S("S5 1.5T")},      {"pjyq", S(kNotes20)},     {"xslx", S("零售")},  {"zy", S("IT")},
        {"ytjz", S("稳重")},       {"lffs", S("来店")},       {"gcyt", S("家用")},  {"nld", S("30-40")},
        {"xxly", S("网络媒体")},   {"dz", S("杭州西湖区")},   {"dzcx", S("大众")},  {"clspd", S("杭州")},
        {"sj", S("是")},           {"gzd", S("油耗")},        {"ys", S("白")},      {"stry", S("朋友")},
        {"jtfs", S("自驾")},       {"sxrs", QStringLiteral("1")},
    };
    for (const auto& [field, value] : values)
        dm->cds_gkjdxj->FieldByName(QString::fromUtf8(field)).SetAsString(value);
    return form;
}

void BM_SaveNewProspect(benchmark::State& state, QString op) {
    Session& s = sessionFor(op);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Tgkjdxjf> form = filledEditor(s);
        const int before = s.client->server().scalar(QStringLiteral("select count(*) from jxs_gkjd")).toInt();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        form->save_btn->run();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        const bool closed = !form->isVisible();
        const int after = s.client->server().scalar(QStringLiteral("select count(*) from jxs_gkjd")).toInt();
        form.reset();
        QApplication::processEvents();
        state.ResumeTiming();
        if (!closed || after != before + 1) {
            state.SkipWithError("the prospect was not saved");
            return;
        }
        state.SetIterationTime(ms / 1e3);
        bench::figures()["save " + op.toStdString()] = ms;
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (const QString& op : {QStringLiteral("管理员"), QStringLiteral("张伟")})
        benchmark::RegisterBenchmark(("BM_SaveNewProspect/demo/" + op.toStdString()).c_str(),
                                     [op](benchmark::State& st) { BM_SaveNewProspect(st, op); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(8);
    benchmark::RunSpecifiedBenchmarks();
    for (const char* op : {"管理员", "张伟"})
        bench::printFigure((std::string("a new showroom prospect saved as ") + op).c_str(), std::string("save ") + op,
                           kAimMs);
    session().reset();
    benchmark::Shutdown();
    return 0;
}
