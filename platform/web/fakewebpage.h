#pragma once

// Pages that tests build: while a FakeWebPages lives, every page the client creates is a
// FakeWebPage. A page holds documents (the top one and its frames) of elements with their
// properties; it records every write in `writes` ("frame name.property=value") and raises
// PageError for an element it lacks, as the real page does.

#include "platform/web/webpage.h"

#include <QLabel>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QStringList>

namespace tarvik {

class FakeWebPage : public WebPage {
  public:
    struct Element {
        QString name;           // name or id
        QVariantMap properties; // "tagName", "type", "value", "checked", "innerHTML"
        QVector<QPair<QString, QString>> options;
    };

    explicit FakeWebPage(QWidget* parent) : WebPage(parent), view_(new QLabel(parent)) {}

    QMap<int, QVector<Element>> documents; // by frame (kTopDocument for the top one)
    QStringList navigations, writes;
    QSet<int> failingFrames; // frames that answer nothing (another origin)
    bool busy = false;
    int ready = 4;

    // Adds an element to a document; answers it for more settings.
    Element& add(int frame, const QString& name, const QString& tag = QStringLiteral("INPUT"),
                 const QString& type = QStringLiteral("text")) {
        Element e;
        e.name = name;
        e.properties.insert(QStringLiteral("tagName"), tag);
        e.properties.insert(QStringLiteral("type"), type);
        e.properties.insert(QStringLiteral("value"), QString());
        e.properties.insert(QStringLiteral("checked"), false);
        documents[frame].append(e);
        return documents[frame].last();
    }
    // Text inputs of these names in a frame.
    void addInputs(int frame, const QStringList& names) {
        for (const QString& n : names)
            add(frame, n);
    }
    QString value(int frame, const QString& name) {
        return find(frame, name).properties.value(QStringLiteral("value")).toString();
    }
    // The names written, in order, of one property.
    QStringList written(const QString& property = QStringLiteral("value")) const {
        QStringList out;
        for (const QString& w : writes) {
            const QString target = w.section(u'=', 0, 0).section(u' ', 1);
            if (target.section(u'.', -1) == property) out << target.section(u'.', 0, -2);
        }
        return out;
    }

    QWidget* view() const override { return view_; }
    void Navigate(const QUrl& url) override {
        navigations << url.toString();
        location_ = url;
    }
    QUrl Location() const override { return location_; }
    bool Busy() const override { return busy; }
    int ReadyState() const override { return ready; }
    QVariant Property(int frame, const QString& element, const QString& property) override {
        return find(frame, element).properties.value(property);
    }
    void SetProperty(int frame, const QString& element, const QString& property,
                     const QVariant& value) override {
        Element& e = find(frame, element);
        writes << QStringLiteral("%1 %2.%3=%4").arg(frame).arg(element, property, value.toString());
        e.properties.insert(property, value);
    }
    QVector<QPair<QString, QString>> Options(int frame, const QString& element) override {
        return find(frame, element).options;
    }

  private:
    Element& find(int frame, const QString& name) {
        if (!failingFrames.contains(frame))
            for (Element& e : documents[frame])
                if (e.name == name) return e;
        throw PageError(QStringLiteral("页面没有元素：") + name);
    }
    QLabel* view_;
    QUrl location_;
};

class FakeWebPages {
  public:
    FakeWebPages() {
        SetWebPageFactory([this](QWidget* parent) {
            auto* p = new FakeWebPage(parent);
            created << p;
            return p;
        });
    }
    ~FakeWebPages() { SetWebPageFactory(nullptr); }
    FakeWebPages(const FakeWebPages&) = delete;
    FakeWebPages& operator=(const FakeWebPages&) = delete;
    QList<QPointer<FakeWebPage>> created;
};

} // namespace tarvik
