// The browser of the run: a view of the web engine. Once a page has loaded, one script reads its
// forms and text, and its answer completes the document; a form is submitted by a script that fills
// the page's form and sends it. Values travel into scripts as JSON literals, never as script.
#include "platform/web/webbrowser.h"

#include "platform/web/engineview.h"
#include "platform/web/webpage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace tarvik {

namespace {

// Holds the one factory of the process, built on first use so that no static initialisation order
// matters. While it is empty, CreateWebBrowser makes engine browsers.
WebBrowserFactory& browserFactory() {
    static WebBrowserFactory f;
    return f;
}

// QJsonDocument takes only an array or object at the top, so the value is wrapped in an array and
// the brackets are cut off again: post gives ["post"], 8 bytes, of which the middle 6 are the
// quoted literal.
QString jsonLiteral(const QJsonValue& v) {
    const QByteArray json = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// The page's forms, with the fields a browser would send, and its text.
const char* const kReadPage = R"((function() {
  var forms = [];
  for (var i = 0; i < document.forms.length; ++i) {
    var f = document.forms[i], fields = [];
    for (var j = 0; j < f.elements.length; ++j) {
      var e = f.elements[j], t = (e.type || '').toLowerCase();
      if (!e.name || e.disabled) continue;
      if (['submit', 'button', 'reset', 'image', 'file', 'fieldset', 'object', 'output'].indexOf(t) >= 0) continue;
      if ((t === 'checkbox' || t === 'radio') && !e.checked) continue;
      if (t === 'select-multiple') {
        for (var k = 0; k < e.options.length; ++k)
          if (e.options[k].selected) fields.push([e.name, e.options[k].value]);
        continue;
      }
      fields.push([e.name, e.value]);
    }
    forms.push({name: f.getAttribute('name') || f.id || '', action: f.getAttribute('action') || '',
                method: (f.getAttribute('method') || 'get').toLowerCase() === 'post' ? 'post' : 'get',
                fields: fields});
  }
  return {forms: forms, text: document.body ? document.body.innerText : ''};
})())";

// Fills the page's form named `name` (a new one when it has none) with `fields`, points it at
// `action` by `method` and sends it.
const char* const kSubmitForm = R"((function(name, action, method, fields) {
  var f = null;
  for (var i = 0; i < document.forms.length && !f; ++i) {
    var n = document.forms[i].getAttribute('name') || document.forms[i].id || '';
    if (n.toLowerCase() === name.toLowerCase()) f = document.forms[i];
  }
  if (!f) {
    f = document.createElement('form');
    (document.body || document.documentElement).appendChild(f);
  }
  f.setAttribute('action', action);
  f.setAttribute('method', method);
  var used = [];
  fields.forEach(function(field) {
    var done = false;
    for (var j = 0; j < f.elements.length && !done; ++j) {
      var e = f.elements[j], t = (e.type || '').toLowerCase();
      if (e.name !== field[0] || used.indexOf(e) >= 0) continue;
      if (['submit', 'button', 'reset', 'image', 'file'].indexOf(t) >= 0) continue;
      if (t === 'checkbox' || t === 'radio') {
        if (e.value !== field[1]) continue;
        e.checked = true;
      } else {
        e.value = field[1];
        if (e.tagName === 'INPUT') e.setAttribute('value', field[1]);
      }
      used.push(e);
      done = true;
    }
    if (!done) {
      var h = document.createElement('input');
      h.type = 'hidden';
      h.name = field[0];
      h.value = field[1];
      f.appendChild(h);
      used.push(h);
    }
  });
  HTMLFormElement.prototype.submit.call(f);
  return true;
})(%1, %2, %3, %4))";

QString escapedText(const QString& text) {
    return text.toHtmlEscaped();
}

// Calls start work in the engine; results come back through loadCompleted to finished, then
// complete. location_, forms_ and text_ change together there, so they describe the last page
// told, not one still loading. load_ tells readings apart: if one starts with 2 and the next
// loadStarted raises it to 3, the late answer no longer matches and is dropped.
class EngineBrowser : public WebBrowser {
  public:
    explicit EngineBrowser(QWidget* parent) : WebBrowser(parent), engine_(CreateEngineView(parent)) {
        view_ = engine_->widget();
        engine_->loadStarted = [this] { ++load_; };
        engine_->loadCompleted = [this](bool ok, const QUrl& url) { finished(ok, url); };
    }
    // The engine view lives as long as its widget, which can outlast this browser, so the
    // callbacks that capture this are removed. With the widget gone, engine_ is gone too and must
    // not be touched.
    ~EngineBrowser() override {
        if (!view_) return;
        engine_->loadStarted = nullptr;
        engine_->loadCompleted = nullptr;
    }

    QWidget* view() const override { return view_; }
    void Navigate(const QUrl& url) override {
        if (!view_) return;
        stopped_ = false;
        const QString scheme = url.scheme().toLower();
        // An address without a scheme is refused here too. refused_ makes finished tell the
        // address asked for instead of that of the page set by setHtml.
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
            // Told as a page that failed, shown by the client itself.
            refused_ = url;
            engine_->stop();
            engine_->setHtml(QStringLiteral("<p>") + escapedText(refusal(url)) + QStringLiteral("</p>"));
            return;
        }
        // Drops a refusal not yet told; otherwise finished would report it in place of this page.
        refused_.clear();
        engine_->load(url);
    }
    bool GoBack() override {
        if (!view_ || !engine_->canGoBack()) return false;
        stopped_ = false;
        engine_->back();
        return true;
    }
    bool GoForward() override {
        if (!view_ || !engine_->canGoForward()) return false;
        stopped_ = false;
        engine_->forward();
        return true;
    }
    void Refresh() override {
        // Until a first document completes, location_ is invalid and there is nothing to reload.
        if (!view_ || !location_.isValid()) return;
        stopped_ = false;
        engine_->reload();
    }
    void Stop() override {
        if (!view_) return;
        // Set before the engine stops, so a loadCompleted raised by the stop itself is ignored in
        // finished.
        stopped_ = true;
        ++load_; // a reading of the page under way is dropped
        engine_->stop();
    }
    QUrl LocationURL() const override { return location_; }
    // The pointer leads into forms_ and holds only until the next page completes. Edits through it
    // change this copy; the page itself gets them with Submit. Of several forms with one name the
    // first is found.
    HtmlForm* Form(const QString& name) override {
        for (HtmlForm& f : forms_)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0) return &f;
        return nullptr;
    }
    void Submit(const HtmlForm& form) override {
        if (!view_) return;
        // Pairs in an array keep order and repeated names, which an object would lose:
        // [["a","1"],["a","2"]] fills two text inputs named a one after the other, as the script
        // skips those already used.
        QJsonArray fields;
        for (const auto& [name, value] : form.fields)
            fields.append(QJsonArray{name, value});
        // Anything but post, in whatever case, is sent as get, an empty method included.
        const QString method =
            form.method.compare(QLatin1String("post"), Qt::CaseInsensitive) == 0 ? QStringLiteral("post")
                                                                                    : QStringLiteral("get");
        stopped_ = false;
        // One arg call with all four values replaces the places in a single pass; chained calls
        // would also replace a %2 inside a value already put in.
        engine_->runScript(QString::fromUtf8(kSubmitForm)
                               .arg(jsonLiteral(form.name), jsonLiteral(form.action), jsonLiteral(method),
                                    jsonLiteral(fields)),
                           [](const QVariant&) {});
    }
    QString Text() const override { return text_; }

  private:
    static QString refusal(const QUrl& url) { return QStringLiteral("无法打开网页：") + url.toDisplayString(); }

    void finished(bool ok, const QUrl& url) {
        if (stopped_) return; // a page stopped on its way is neither shown nor told
        const int load = ++load_;
        if (!refused_.isEmpty()) {
            complete(refused_, {}, refusal(refused_));
            refused_.clear();
            return;
        }
        // A failed load completes as well, without forms, so those waiting for DocumentComplete
        // get an end.
        if (!ok) {
            complete(url, {}, QStringLiteral("无法打开网页：") + url.toDisplayString());
            return;
        }
        // The answer comes from the event loop; a later load, a stop or the view's end drops it.
        QPointer<QObject> self(this);
        engine_->runScript(QString::fromUtf8(kReadPage), [this, self, load, url](const QVariant& answer) {
            // self is tested first, since load_ may be read only while this browser still exists.
            if (!self || load != load_) return;
            const QVariantMap page = answer.toMap();
            QVector<HtmlForm> forms;
            for (const QVariant& v : page.value(QStringLiteral("forms")).toList()) {
                const QVariantMap m = v.toMap();
                HtmlForm f;
                f.name = m.value(QStringLiteral("name")).toString();
                f.action = m.value(QStringLiteral("action")).toString();
                f.method = m.value(QStringLiteral("method")).toString();
                for (const QVariant& field : m.value(QStringLiteral("fields")).toList()) {
                    const QVariantList pair = field.toList();
                    f.fields.append({pair.value(0).toString(), pair.value(1).toString()});
                }
                forms << f;
            }
            complete(url, forms, page.value(QStringLiteral("text")).toString());
        });
    }

    // Stores everything before the signal, as a slot may call Form, Text or LocationURL at once.
    void complete(const QUrl& url, const QVector<HtmlForm>& forms, const QString& text) {
        location_ = url;
        forms_ = forms;
        text_ = text;
        emit DocumentComplete(url);
    }

    EngineView* engine_; // goes with its view
    // Null once the widget is destroyed, which is how the public calls learn that engine_ may no
    // longer be used.
    QPointer<QWidget> view_;
    int load_ = 0;
    bool stopped_ = false;
    QUrl refused_;
    QUrl location_;
    QVector<HtmlForm> forms_;
    QString text_;
};

} // namespace

// Changes the first field of that exact name; unlike in Form, case counts. A missing name is
// answered with false and nothing is added.
bool HtmlForm::setValue(const QString& element, const QString& value) {
    for (auto& field : fields)
        if (field.first == element) {
            field.second = value;
            return true;
        }
    return false;
}

// An empty answer stands for a missing field as well as for an empty one.
QString HtmlForm::value(const QString& element) const {
    for (const auto& field : fields)
        if (field.first == element) return field.second;
    return QString();
}

WebBrowser* CreateWebBrowser(QWidget* parent) {
    return browserFactory() ? browserFactory()(parent) : new EngineBrowser(parent);
}

// Affects browsers created from now on; an empty function brings the engine back.
void SetWebBrowserFactory(WebBrowserFactory f) {
    browserFactory() = std::move(f);
}

} // namespace tarvik
