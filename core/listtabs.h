#pragma once

// The tab bar of a list form whose tabs show different grids: the bar and a stack of the tab pages
// stand where the list's grid stood.

#include <QStringList>

class QStackedWidget;
class QTabBar;

namespace tarvik {

class ListForm;

struct ListTabPages {
    QTabBar* tabs = nullptr;
    QStackedWidget* stack = nullptr; // the pages; the list's grid is not among them until the form adds it
};

enum class TabPlace { Above, Below }; // Below: the tabs at the foot of the pages, drawn upside down

// The tab bar named `objectName` with the captions, in their order.
ListTabPages PutTabsOverGrid(ListForm* form, const char* objectName, const QStringList& captions,
                             TabPlace place = TabPlace::Above);

} // namespace tarvik
