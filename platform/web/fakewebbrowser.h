#pragma once

// Browsers that tests drive: while a FakeWebBrowsers lives, every browser the client creates is a
// FakeWebBrowser that records its calls and shows the pages the test hands it.

#include "platform/web/webbrowser.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QStringList>

namespace tarvik {

class FakeWebBrowser : public WebBrowser {
  public:
    explicit FakeWebBrowser(QWidget* parent) : WebBrowser(parent), view_(new QLabel(parent)) {}

    QStringList calls; // "Navigate(url)", "GoBack", "GoForward", "Refresh", "Stop", "Submit(form)"
    QList<HtmlForm> submitted;
    QVector<QUrl> history;
    int at = -1;

    // The page at url has finished loading with these forms (added to the history).
    void complete(const QUrl& url, const QVector<HtmlForm>& pageForms = {}) {
        history.resize(at + 1);
        history << url;
        at = int(history.size()) - 1;
        location_ = url;
        forms_ = pageForms;
        emit DocumentComplete(url);
    }

    QWidget* view() const override { return view_; }
    void Navigate(const QUrl& url) override { calls << QStringLiteral("Navigate(%1)").arg(url.toString()); }
    bool GoBack() override {
        calls << QStringLiteral("GoBack");
        if (at <= 0) return false;
        location_ = history[--at];
        return true;
    }
    bool GoForward() override {
        calls << QStringLiteral("GoForward");
        if (at < 0 || at + 1 >= history.size()) return false;
        location_ = history[++at];
        return true;
    }
    void Refresh() override { calls << QStringLiteral("Refresh"); }
    void Stop() override { calls << QStringLiteral("Stop"); }
    QUrl LocationURL() const override { return location_; }
    HtmlForm* Form(const QString& name) override {
        for (HtmlForm& f : forms_)
            if (f.name == name) return &f;
        return nullptr;
    }
    void Submit(const HtmlForm& form) override {
        calls << QStringLiteral("Submit(%1)").arg(form.name);
        submitted << form;
    }
    QString Text() const override { return view_->text(); }

  private:
    QLabel* view_;
    QUrl location_;
    QVector<HtmlForm> forms_;
};

class FakeWebBrowsers {
  public:
    FakeWebBrowsers() {
        SetWebBrowserFactory([this](QWidget* parent) {
            auto* b = new FakeWebBrowser(parent);
            created << b;
            return b;
        });
    }
    ~FakeWebBrowsers() { SetWebBrowserFactory(nullptr); }
    FakeWebBrowsers(const FakeWebBrowsers&) = delete;
    FakeWebBrowsers& operator=(const FakeWebBrowsers&) = delete;

    QList<QPointer<FakeWebBrowser>> created; // in creation order
};

} // namespace tarvik
