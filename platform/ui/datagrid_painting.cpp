/*
 * Paints the grid's cells, its group rows and the summary line below it. The delegate first
 * translates the view row to a dataset row: rows without one are drawn as group rows or footers,
 * and the rest go through the grid's cell painter if one is set. That painter receives the cell's
 * context and edits a style, which is then carried over to the style option before drawing. The
 * numbered-list painters at the end are ready-made hooks of this kind.
 */
#include "platform/ui/datagrid_painting.h"
#include "platform/ui/datagrid_state.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace tarvik {

// --- cell painting

void DataGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const int dataRow = grid_->dataRowOf(index.row());
    if (dataRow < 0) {
        if (grid_->groupOfViewRow(index.row()) >= 0) {
            paintGroupRow(painter, option, index);
        } else {
            // A group footer takes no cursor but reads as plainly as the rows.
            QStyleOptionViewItem opt = option;
            // The model gives footer rows no flags, so the view would hand them over as disabled
            // and their text would look greyed.
            opt.state |= QStyle::State_Enabled;
            opt.state &= ~QStyle::State_Selected;
            QStyledItemDelegate::paint(painter, opt, index);
        }
        return;
    }
    const CellPainter& hook = grid_->cellPainter();
    ClientDataSet* ds = grid_->dataSet();
    Field* field = grid_->dataModel() ? grid_->dataModel()->fieldAt(index.column()) : nullptr;
    if (!hook || !ds || !field) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The context carries the dataset row, not the view row, so a painter can read other fields
    // even while the grid is grouped.
    CellContext ctx{*ds, dataRow, *field, ds->valueAt(dataRow, *field),
                    bool(opt.state & QStyle::State_Selected)};
    const QModelIndex current = grid_->currentIndex();
    ctx.current = current.isValid() && current.row() == index.row();
    ctx.focused = ctx.current && current.column() == index.column() && grid_->hasFocus();
    CellStyle style;
    style.text = opt.text;
    hook(ctx, style);
    opt.text = style.text;
    if (style.foreground.isValid()) {
        opt.palette.setColor(QPalette::Text, style.foreground);
        // Both roles are set so that the colour also holds on a selected cell.
        opt.palette.setColor(QPalette::HighlightedText, style.foreground);
    }
    if (style.background.isValid()) opt.backgroundBrush = style.background;
    if (style.bold) opt.font.setBold(true);
    if (style.alignment) opt.displayAlignment = style.alignment;
    // With its text emptied, the style draws just the cell's background, and the custom painting
    // below goes on top.
    if (style.paint) opt.text.clear();
    if (style.plain) opt.state &= ~QStyle::State_Selected;
    // Drawn through the style directly, because QStyledItemDelegate::paint fills the option from
    // the index again and would undo the painter's changes.
    QStyle* s = opt.widget ? opt.widget->style() : nullptr;
    if (s)
        s->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    else
        QStyledItemDelegate::paint(painter, opt, index);
    if (style.paint) {
        // Keeps a pen, font or clip set by the custom painting from reaching the next cells.
        painter->save();
        style.paint(painter, option.rect);
        painter->restore();
    }
}

void DataGridDelegate::paintGroupRow(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const int group = grid_->groupOfViewRow(index.row());
    painter->save();
    // This runs once per column. Each call draws the whole caption from the same left edge but
    // shows only its own cell's slice, so the slices join into one line of text across the
    // columns.
    painter->setClipRect(option.rect, Qt::IntersectClip);
    painter->fillRect(option.rect, QColor(0xE4, 0xE4, 0xE4));
    if (grid_->currentIndex().row() == index.row())
        painter->fillRect(option.rect, option.palette.color(QPalette::Highlight).lighter(170));
    QFont f = option.font;
    f.setBold(true);
    painter->setFont(f);
    painter->setPen(option.palette.color(QPalette::Text));
    const QString sign = grid_->isGroupExpanded(group) ? QStringLiteral("− ") : QStringLiteral("+ ");
    // Starts at 4 in the viewport, not in the cell, so the caption stays put when the grid scrolls
    // sideways; the width of 16384 keeps it from being cut short.
    const QRect across(4, option.rect.top(), 1 << 14, option.rect.height());
    painter->drawText(across, Qt::AlignLeft | Qt::AlignVCenter,
                      sign + index.data(Qt::DisplayRole).toString());
    painter->restore();
}

CellPainter NumberedRowsPainter(const QString& numberField) {
    return [numberField](const CellContext& c, CellStyle& s) {
        if (!numberField.isEmpty() && c.field.FieldName().compare(numberField, Qt::CaseInsensitive) == 0) {
            // Dataset rows count from 0, so row 0 shows "1". In a grouped grid the numbers follow
            // the dataset's order.
            s.text = QString::number(c.row + 1);
            s.alignment = Qt::AlignCenter;
            s.foreground = c.focused ? QColor(Qt::red) : QColor(Qt::darkGreen);
            // The focused cell keeps the selection's highlight; elsewhere it is dropped so that
            // the colours chosen here show.
            s.plain = !c.focused;
            if (c.current && !c.focused) s.background = QColor(0xa6, 0xca, 0xf0);
            return;
        }
        if (c.current && !c.focused) {
            s.background = QColor(0xa6, 0xca, 0xf0);
            s.plain = true;
        }
    };
}

// --- footer

void DataGridFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    p.setPen(palette().color(QPalette::WindowText));
    if (!grid_->showsRows()) return;
    QHeaderView* h = grid_->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        // Sections are walked in display order, but fields and sizes go by logical index, which
        // differs once columns are moved.
        int logical = h->logicalIndex(v);
        if (h->isSectionHidden(logical)) continue;
        Field* f = grid_->d_->model ? grid_->d_->model->fieldAt(logical) : nullptr;
        if (!f) continue;
        QString text = grid_->footerText(f->FieldName());
        if (text.isEmpty()) continue;
        int x = h->sectionViewportPosition(logical);
        // A section 100 wide at 50 gives a text area 96 wide from 52, and starting at 1 keeps
        // clear of the top line.
        QRect r(x + 2, 1, h->sectionSize(logical) - 4, height() - 1);
        p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, text);
    }
}

void PaintNumberedCurrentRow(DataGrid* grid, const QString& numberField, CellPainter more) {
    grid->setCellPainter([base = NumberedRowsPainter(numberField), more](const CellContext& c, CellStyle& s) {
        // The base runs first, so `more` sees its result and can override it. An empty `more` has
        // to be skipped, as calling an empty std::function throws.
        base(c, s);
        if (more) more(c, s);
    });
}

} // namespace tarvik
