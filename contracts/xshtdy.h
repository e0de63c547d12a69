#pragma once

// The contract print centre "打印选择": one button per document of the contract on which the
// shared contract dataset `cds_xsht` stands (the contract list or the contract editor positioned
// it), and the check box "打印模板", which chooses between the word-processor (or spreadsheet)
// document saved on the desktop and the report preview. One print centre per run: the list and the
// editor open it by class name, which answers the existing one; closing it only hides it. It reads
// the dealer row into `cds_dwgk` once, when it is created.
//
// The documents live in their own units: xshtdyword (sales contract as a document, order contract,
// handover note, defect notice, gift agreement, accessory contract), xshtdyreport (sales contract as
// a report, labour coupon, exit pass, deposit and refund or top-up notices) and xshtdyfee (payment
// notice, settlement statement, fee detail sheet). Their customer variants: xshtdyvariants.

#include <QDialog>
#include <QString>

class QCheckBox;
class QPushButton;

namespace tarvik {

class Txshtdyf : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString PrintChoice MEMBER PrintChoice)
  public:
    explicit Txshtdyf(QWidget* parent = nullptr);
    ~Txshtdyf() override;

    // The print centre of the run, created when there is none yet.
    static Txshtdyf* Instance();
    // The print centre when one exists.
    static Txshtdyf* Existing();

    QPushButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton5, *SpeedButton6,
        *SpeedButton7, *SpeedButton8, *SpeedButton9, *SpeedButton10, *SpeedButton11;
    QCheckBox* dy_word; // 打印模板

    // The last choice of the type chooser ("all", "part1", "part2"); empty until it is first used.
    QString PrintChoice;

    void SpeedButton1Click();  // 买卖合同
    void SpeedButton2Click();  // 订购合同
    void SpeedButton3Click();  // 验车交接书
    void SpeedButton4Click();  // 赠品协议
    void SpeedButton5Click();  // 精品买卖
    void SpeedButton6Click();  // 瑕疵车告知
    void SpeedButton7Click();  // 收款通知单 / 结算单
    void SpeedButton8Click();  // 工时券
    void SpeedButton9Click();  // 出门证
    void SpeedButton10Click(); // 定金通知单
    void SpeedButton11Click(); // 退补款通知单

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QPushButton* addButton(int number, const char* caption, void (Txshtdyf::*handler)());
    bool wordChosen() const;
};

} // namespace tarvik
