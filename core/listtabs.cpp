/*
 * Replaces a list form's grid in its vertical layout with a tab bar and an empty page stack. The
 * two are not connected here, so switching pages is left to the form.
 */
#include "core/listtabs.h"

#include "platform/ui/datagrid.h"
#include "platform/ui/listform.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace tarvik {

ListTabPages PutTabsOverGrid(ListForm* form, const char* objectName, const QStringList& captions, TabPlace place) {
    ListTabPages pages;
    pages.tabs = new QTabBar(form);
    pages.tabs->setObjectName(QString::fromLatin1(objectName));
    pages.tabs->setExpanding(false); // tabs as wide as their captions, not stretched over the list
    for (const QString& caption : captions)
        pages.tabs->addTab(caption);
    pages.stack = new QStackedWidget(form);
    auto* lay = static_cast<QVBoxLayout*>(form->layout());
    // The position is read before the removal, since afterwards the layout no longer knows the
    // grid.
    const int at = lay->indexOf(form->grid());
    // The grid stays a child of the form.
    lay->removeWidget(form->grid());
    if (place == TabPlace::Below) {
        pages.tabs->setShape(QTabBar::RoundedSouth);
        lay->insertWidget(at, pages.stack, 1);
        lay->insertWidget(at + 1, pages.tabs);
    } else {
        lay->insertWidget(at, pages.tabs);
        lay->insertWidget(at + 1, pages.stack, 1);
    }
    return pages;
}

} // namespace tarvik
