#pragma once

// The texts a chart shows once its pending layout has run (axis labels, titles, legend), sorted:
// what the operator sees, also before the event loop has freed the drawing of axes taken off the
// chart (a modal dialog's loop may never get to that).

#include <QChart>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QStringList>

namespace tarvik::testing {

inline QStringList ShownChartTexts(const QChart* chart) {
    QCoreApplication::processEvents();
    QStringList texts;
    for (const QGraphicsItem* item : chart->scene()->items()) {
        if (!item->isVisible()) continue;
        QString text;
        if (auto* t = dynamic_cast<const QGraphicsTextItem*>(item))
            text = t->toPlainText();
        else if (auto* t = dynamic_cast<const QGraphicsSimpleTextItem*>(item))
            text = t->text();
        if (!text.isEmpty()) texts << text;
    }
    texts.sort();
    return texts;
}

} // namespace tarvik::testing
