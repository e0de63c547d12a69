#include "core/sjxz.h"

#include "core/datam.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/logcategories.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace tarvik {

Tsjxz_f::Tsjxz_f(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Tsjxz_f"));
    setWindowTitle(QStringLiteral("日期选择"));
    auto* layout = new QVBoxLayout(this);
    day_MC = new QCalendarWidget(this);
    day_MC->setObjectName(QStringLiteral("day_MC"));
    day_MC->setGridVisible(true);
    layout->addWidget(day_MC);
    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("确定（&O）"), this);
    btnCancel = new QPushButton(QStringLiteral("取消（&C）"), this);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click on a day is the same as choosing it and pressing OK.
    connect(day_MC, &QCalendarWidget::activated, this, &QDialog::accept);
}

void Tsjxz_f::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QWidget* main = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
        main && main != this)
        move(main->geometry().center() - rect().center());
    FormShow();
}

void Tsjxz_f::FormShow() {
    QString day;
    try {
        GetServerDate(&day, nullptr);
    } catch (const std::exception& e) {
        LogCaught();
        // The calendar keeps the day it was built with; the connection reopens on the next call.
        const QString message = QString::fromUtf8(e.what());
        if (dm) dm->ApplicationEventsException(message);
        ShowError(message);
        return;
    }
    const QDate d(day.mid(0, 4).toInt(), day.mid(4, 2).toInt(), day.mid(6, 2).toInt());
    if (d.isValid()) day_MC->setSelectedDate(d);
}

QString Tsjxz_f::ChosenDate() const {
    return day_MC->selectedDate().toString(QStringLiteral("yyyyMMdd"));
}

void Tsjxz_f::PickDate(QString& date) {
    date = ExecModal(*this) == QDialog::Accepted ? ChosenDate() : QString();
}

bool PickDateInto(ClientDataSet& dataSet, const QString& fieldName, QWidget* parent) {
    Tsjxz_f picker(parent);
    QString day;
    picker.PickDate(day);
    if (day.isEmpty()) return false;
    if (dataSet.State() == dsBrowse) dataSet.Edit();
    dataSet.FieldByName(fieldName).SetAsString(day);
    return true;
}

} // namespace tarvik
