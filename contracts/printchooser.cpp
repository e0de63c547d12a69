/*
 * Builds the shared option dialog and carries the choice out of it. The constructor lays out three
 * exclusive radio buttons and selects the first, so a confirmation finds one checked. Button1Click
 * then turns the checked button into its code, stores it in Choice, hands it to the derived class
 * through record and accepts the dialog.
 */
#include "contracts/printchooser.h"

#include "platform/text/utf8.h"
#include "platform/ui/errorboundary.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tarvik {

// Only the pointer to the options is kept, so the array must outlive the dialog; the derived
// choosers pass arrays with static lifetime.
PrintTypeChooser::PrintTypeChooser(const QString& formName, const Option (&options)[3], bool closeBox,
                                   QWidget* parent)
    : QDialog(parent), options_(options) {
    setObjectName(formName);
    setWindowTitle(S("类型选择"));
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xff, 0xfb, 0xf0)); // cream
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(this);
    auto* boxLayout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(this);
    QRadioButton** buttons[] = {&RadioButton3, &RadioButton1, &RadioButton2};
    const char* names[] = {"RadioButton3", "RadioButton1", "RadioButton2"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(S(options[i].caption), box);
        b->setObjectName(QString::fromLatin1(names[i]));
        group->addButton(b);
        boxLayout->addWidget(b);
        *buttons[i] = b;
    }
    RadioButton3->setChecked(true);
    layout->addWidget(box);
    Button1 = new QPushButton(S("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
    connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button1Click(); }); });
    adjustSize();
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The button order must match the constructor's, since the index also selects the option:
// RadioButton1 is at index 1 and so yields the second code.
void PrintTypeChooser::Button1Click() {
    QRadioButton* buttons[] = {RadioButton3, RadioButton1, RadioButton2};
    for (int i = 0; i < 3; ++i)
        if (buttons[i]->isChecked()) {
            Choice = QString::fromLatin1(options_[i].code);
            record(Choice);
        }
    accept();
}

// Finds the editor by class name, which spares including its header but must follow a renaming of
// the class. Hidden widgets are searched too; the result is null when no editor exists.
QWidget* PrintTypeChooser::OpenContractEditor() {
    for (QWidget* w : QApplication::allWidgets())
        if (w->inherits("tarvik::Txshtxjf")) return w;
    return nullptr;
}

} // namespace tarvik
