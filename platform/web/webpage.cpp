// The page of the run: a view of the web engine's library (engineview.h). Elements are reached by
// small scripts whose arguments travel as JSON literals, so that no value of a record can change what
// the script does.
#include "platform/web/webpage.h"

#include "platform/web/engineview.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace tarvik {

namespace {

// Milliseconds that run() waits for one script's answer before it throws PageError.
constexpr int kScriptTimeoutMs = 10000;

// QJsonDocument takes only an array or object at its top, so the value is wrapped in a one-element
// array and the outer brackets are cut off again: the text a"b becomes ["a\"b"] and then "a\"b".
QString literal(const QVariant& v) {
    const QByteArray json =
        QJsonDocument(QJsonArray{QJsonValue::fromVariant(v)}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// The script's prologue: `el` is the first element named or id'd `name` in the chosen document, or
// the script answers {missing: true}.
QString findElement(int frame, const QString& name) {
    // Frame -1 fails the test f >= 0 and keeps the top document. Reading the document of a frame
    // of another origin fails, which ends in the same missing answer as an index without a frame.
    // The name is filled in last, so that a %2 inside it is not taken for a placeholder.
    return QStringLiteral("var f = %1, n = %2, d = document;"
                          "if (f >= 0) { try { var w = window.frames[f]; d = w ? w.document : null; } catch "
                          "(e) { d = null; } }"
                          "if (!d) return {missing: true};"
                          "var el = null, all = d.getElementsByTagName('*');"
                          "for (var i = 0; i < all.length && !el; ++i)"
                          "  if (all[i].getAttribute('name') === n || all[i].id === n) el = all[i];"
                          "if (!el) return {missing: true};")
        .arg(frame)
        .arg(literal(name));
}

// Makes synchronous calls out of the engine's callbacks: the load callbacks keep busy_ and ready_,
// which WaitForPage polls, and each element call builds a script and waits for its answer in
// run().
class WebEnginePage : public WebPage {
  public:
    // The engine object goes when its widget is destroyed, so engine_ may be used only while
    // view_, which turns null at that moment, is set.
    explicit WebEnginePage(QWidget* parent) : WebPage(parent), engine_(CreateEngineView(parent)) {
        view_ = engine_->widget();
        engine_->loadStarted = [this] {
            busy_ = true;
            ready_ = 1;
        };
        // A failed load also ends in state 4, so that WaitForPage returns; only the signal tells
        // whether it succeeded.
        engine_->loadFinished = [this](bool ok) {
            busy_ = false;
            ready_ = 4;
            emit LoadFinished(ok);
        };
    }
    // The widget belongs to the parent and can outlive this page. The callbacks hold this, so they
    // are cleared while the view still exists; once it is gone, engine_ must not be touched.
    ~WebEnginePage() override {
        if (!view_) return;
        engine_->loadStarted = nullptr;
        engine_->loadFinished = nullptr;
    }
    QWidget* view() const override { return view_; }
    // The state changes before the engine reports its start; otherwise a WaitForPage right after
    // this call could still see the 4 of the previous page and return at once.
    void Navigate(const QUrl& url) override {
        busy_ = true;
        ready_ = 1;
        if (view_) engine_->load(url);
    }
    QUrl Location() const override { return view_ ? engine_->url() : QUrl(); }
    bool Busy() const override { return busy_; }
    int ReadyState() const override { return ready_; }

    QVariant Property(int frame, const QString& element, const QString& property) override {
        return run(findElement(frame, element) +
                       QStringLiteral("return {value: el[%1]};").arg(literal(property)),
                   element);
    }
    void SetProperty(int frame, const QString& element, const QString& property,
                     const QVariant& value) override {
        // Both literals are filled in by one arg call, so that a %1 or %2 inside the property or
        // value stays as it is. The script answers a value because run() takes an empty answer for
        // a missing element.
        run(findElement(frame, element) +
                QStringLiteral("el[%1] = %2; return {value: true};").arg(literal(property), literal(value)),
            element);
    }
    // An element without options gives an empty list. An option with the value 1 and the text A
    // arrives as the pair A, 1.
    QVector<QPair<QString, QString>> Options(int frame, const QString& element) override {
        const QVariantList list =
            run(findElement(frame, element) +
                    QStringLiteral(
                        "var o = []; for (var i = 0; i < (el.options || []).length; ++i)"
                        " o.push([el.options[i].innerHTML, el.options[i].value]); return {value: o};"),
                element)
                .toList();
        QVector<QPair<QString, QString>> out;
        for (const QVariant& v : list) {
            const QVariantList pair = v.toList();
            out.append({pair.value(0).toString(), pair.value(1).toString()});
        }
        return out;
    }

  private:
    // Wraps the body in a function, which makes its return statements legal and keeps its
    // variables out of the page's globals, then runs an event loop until the answer or the
    // time-out. Other events are handled meanwhile.
    QVariant run(const QString& body, const QString& element) {
        if (!view_) throw PageError(QStringLiteral("页面没有应答：") + element);
        // The answer may come after the time-out: it then lands in state that outlives this call.
        struct Answer {
            QVariant value;
            bool done = false;
            // Turns null when run() leaves and its loop is destroyed, so that a late answer does
            // not quit a loop that is gone.
            QPointer<QEventLoop> loop;
        };
        auto answer = std::make_shared<Answer>();
        QEventLoop loop;
        answer->loop = &loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        engine_->runScript(QStringLiteral("(function(){") + body + QStringLiteral("})()"),
                           [answer](const QVariant& result) {
                               answer->value = result;
                               answer->done = true;
                               if (answer->loop) answer->loop->quit();
                           });
        timer.start(kScriptTimeoutMs);
        // An answer that came during runScript has already called quit, which has no effect on a
        // loop not yet running; entering it then would wait for the full time-out.
        if (!answer->done) loop.exec();
        if (!answer->done) throw PageError(QStringLiteral("页面没有应答：") + element);
        const QVariantMap map = answer->value.toMap();
        // The empty answer given when the view closes during the wait converts to an empty map and
        // is reported like a missing element.
        if (map.isEmpty() || map.value(QStringLiteral("missing")).toBool())
            throw PageError(QStringLiteral("页面没有元素：") + element);
        return map.value(QStringLiteral("value"));
    }

    EngineView* engine_; // goes with its view
    QPointer<QWidget> view_;
    bool busy_ = false;
    // 0 before the first navigation, 1 while loading, 4 once a load has ended.
    int ready_ = 0;
};

WebPage* CreateWebEnginePage(QWidget* parent) {
    return new WebEnginePage(parent);
}

WebPageFactory& factory() {
    static WebPageFactory f;
    return f;
}

} // namespace

WebPage* CreateWebPage(QWidget* parent) {
    return factory() ? factory()(parent) : CreateWebEnginePage(parent);
}

void SetWebPageFactory(WebPageFactory f) {
    factory() = std::move(f);
}

// A page already complete answers true without handling an event. Each round handles all kinds of
// events, user input included, so other handlers can run before this returns.
bool WaitForPage(WebPage& page, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (page.Busy() || page.ReadyState() != 4) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

} // namespace tarvik
