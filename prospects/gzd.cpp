/*
 * Collects ticked focus points and a free word into one comma-joined string and stores it in the
 * current row of dm->cds_gkjdxj. The constructor fills Points and Other, which OkClick later
 * reads; cancelling leaves the dataset untouched. The row is changed but not posted here, so
 * saving it stays with whoever opened the dialog.
 */
#include "prospects/gzd.h"

#include "core/datam.h"
#include "platform/ui/errorboundary.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

Tgzdf::Tgzdf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("gzdf"));
    setWindowTitle(QStringLiteral("关注点选择"));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const QStringList captions{QStringLiteral("性能"),    QStringLiteral("价格"), QStringLiteral("外观"),
                               QStringLiteral("内饰"),    QStringLiteral("油耗"), QStringLiteral("服务"),
                               QStringLiteral("配件价格")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* box = new QCheckBox(captions[i], this);
        Points << box;
        // Four boxes to a row: index 5 lands in row 1, column 1.
        grid->addWidget(box, i / 4, i % 4);
    }
    outer->addLayout(grid);
    auto* other = new QHBoxLayout;
    other->addWidget(new QLabel(QStringLiteral("其他"), this));
    Other = new QLineEdit(this);
    Other->setObjectName(QStringLiteral("qt_edit"));
    other->addWidget(Other);
    outer->addLayout(other);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确认"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { RunGuarded([this] { OkClick(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Tgzdf::OkClick() {
    QStringList chosen;
    for (QCheckBox* box : Points)
        if (box->isChecked()) chosen << box->text();
    // A blank word is skipped, so no stray comma ends the text: two ticks and " 省油 " give
    // "性能,价格,省油".
    if (!Other->text().trimmed().isEmpty()) chosen << Other->text().trimmed();
    FocusPointText = chosen.join(QLatin1Char(','));
    ClientDataSet* ds = dm->cds_gkjdxj;
    // Only a browsing dataset is switched to edit; a row already being edited or inserted keeps
    // its state and its other pending values.
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QStringLiteral("gzd")).SetAsString(FocusPointText);
    accept();
}

} // namespace tarvik
