#include "core/listtabs.h"

#include "platform/ui/datagrid.h"
#include "platform/ui/listform.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace tarvik {

ListTabPages PutTabsOverGrid(ListForm* form, const char* objectName, const QStringList& captions) {
    ListTabPages pages;
    pages.tabs = new QTabBar(form);
    pages.tabs->setObjectName(QString::fromLatin1(objectName));
    for (const QString& caption : captions)
        pages.tabs->addTab(caption);
    pages.stack = new QStackedWidget(form);
    auto* lay = static_cast<QVBoxLayout*>(form->layout());
    const int at = lay->indexOf(form->grid());
    lay->removeWidget(form->grid());
    lay->insertWidget(at, pages.tabs);
    lay->insertWidget(at + 1, pages.stack, 1);
    return pages;
}

} // namespace tarvik
