#pragma once

// "二手车销售打印" (Tescprintf): three documents of the current deal of dm2->cds_esc_jy filled from
// their templates in "excel" beside the program: 寄售合同, 车籍迁移 and 验车交接书; each saved on the
// desktop under the seller's name and opened with the desktop's program. Always on top, not modal.

#include "platform/ui/workforms.h"

namespace tarvik {

class FormAction;

class Tescprintf : public EntryForm {
    Q_OBJECT
  public:
    enum Document { Consignment, Transfer, Handover };

    explicit Tescprintf(QWidget* parent = nullptr);

    FormAction *ConsignmentAction, *TransferAction, *HandoverAction;

    // Fills and saves the document of the current deal and opens it; answers the file written
    // (empty when nothing was written).
    QString print(Document document);
};

// The mileage of the handover note in words: 45678 -> "肆万伍仟陆佰柒拾捌公里", 0 -> "零公里", an empty
// mileage an empty text.
QString MileageInWords(const QString& mileage);

// Creates the print form over the current deal and shows it (not modal).
void ShowUsedCarSalePrint(QWidget* parent);

} // namespace tarvik
