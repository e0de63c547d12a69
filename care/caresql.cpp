/*
 * Holds the SQL of customer care under short names, together with the helpers its forms share for
 * datasets, pick lists, text messages, tool bars and boxes. A form asks CareSql for a statement by
 * name, which looks it up in one static set; CareValues combines that lookup with a query of its
 * own to fill a pick list. NewCareDataSet and AddMessageRecipient use dm without testing it, so
 * the data module must exist before they are called.
 */
#include "care/caresql.h"

#include "core/datam.h"
#include "core/queries.h"
#include "platform/ui/formaction.h"
#include "platform/ui/workforms.h"
#include "core/pub.h"
#include "prospects/prospectlinks.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>
#include "platform/data/clientdataset.h"

namespace tarvik {

// Builds the set on the first call and returns the same object from then on. Statements are found
// by name, so renaming one also means changing the strings passed to CareSql. Words after a colon
// are parameters bound by name, and one name may occur several times in a statement with a single
// value, as :jxsh does in due_visits. The statements ending in "where 1 = 0" return no rows but do
// return the table's columns, which gives a form an empty dataset to append to.
const StatementSet& CareStatements() {
    // Dates are text with the year first, so comparing them as text also orders them by time:
    // '20240315' lies between '20240301' and '20240331'. Where substr(..., 1, 8) is applied,
    // anything after the day is cut off; '20240315093000' then equals a :ref of '20240315' and
    // counts under dq, not under jl. The day statistics turn the same text into '2024-03-15', the
    // month statistics into '2024-03'. Percentages divide by the total the caller passes as :zhfl:
    // 5 visits of 40 give 5 * 100.0 / 40 = 12.5, and 100.0 instead of 100 keeps the fraction.
    static const StatementSet set(
        "care",
        {
            // the archive and its family members
            {"archives", "select * from khda where jxsh = :jxsh"},
            {"archive", "select * from khda where jxsh = :jxsh and dph = :dph"},
            {"family", "select * from khda_jtcy where dph = :dph"},
            // pick lists of the record
            {"salespeople", "select xsy from jxs_xsy where jxsh = :jxsh"},
            {"regions", "select qy from b_szqy where jxsh = :jxsh"},
            {"income_levels", "select srsp from b_srsp"},
            {"occupations", "select zy from b_zy"},
            {"sources", "select mc from b_xxly"},
            {"insurers", "select mc from b_bxgs"},
            {"usages", "select clyt from b_clyt"},
            {"provinces", "select distinct sf from dm_xq order by sf"},
            // the cities of the provinces whose name starts with the chosen one
            {"cities", "select distinct cs from dm_xq where substr(sf, 1, length(:sf)) = :sf order by cs"},
            {"counties", "select distinct xq from dm_xq where sf = :sf and cs = :cs"},
            {"competitors", "select pp from b_jzpp where jxsh = :jxsh or coalesce(jxsh, '') = ''"},
            {"outlets", "select fgsh from jxs_fgs where jxsh = :jxsh or yjjxsh = :jxsh"},
            {"outlet_name", "select fgsjc from jxs_fgs where (jxsh = :jxsh or yjjxsh = :jxsh) and fgsh = :fgsh"},
            {"help", "select helptext from help where helpid = 'khdanr_001'"},
            // pick lists of the list's second panel
            {"archive_series", "select distinct cx from khda where jxsh = :jxsh order by cx"},
            {"contract_models", "select distinct xh from xsht where jxsh = :jxsh order by xh"},
            {"contract_models_of_series", "select distinct xh from xsht where jxsh = :jxsh and cx = :cx order by xh"},
            // the archive statistics
            {"price_models", "select distinct xh from pzjg where zt = '1' and jxsh like :jxsh"},
            {"colours", "select distinct ys from b_ys"},
            {"referrer_counts",
             "select jsr as tjfs, count(*) as xscs from khda where jxsh = :jxsh and (:fgsh = '' or fgsh = :fgsh) "
             "and jdrq between :d1 and :d2 group by jsr"},
            {"mark_counts",
             "select khtsjh as tjfs, count(*) as xscs from khda where jxsh = :jxsh and (:fgsh = '' or fgsh = :fgsh) "
             "and jdrq between :d1 and :d2 group by khtsjh"},
            {"outlet_cross", "exec sp_khda_fgs :d1, :d2, :jxsh, :fgsh, '', ''"},
            {"salesperson_cross", "exec sp_khda_fgs_xsy :d1, :d2, :jxsh, :fgsh, '', ''"},
            // care reminders
            {"reminders", "select * from v_txxx where jxsh = :jxsh"},
            {"reminder_history",
             "select * from v_txxx where jxsh = :jxsh and cqrq between :d1 and :d2 and (yhmc = :yhmc or "
             "coalesce(sfzh, '') = :sfzh or dph = :dph)"},
            {"reminders_of_day", "select count(*) as n from t_khgh where jxsh = :jxsh and cqrq = :cqrq"},
            {"delete_reminders_of_day", "delete from t_khgh where jxsh = :jxsh and cqrq = :cqrq"},
            {"extract_reminders", "exec khgh_sp :jxsh, ''"},
            {"new_reminders", "select * from t_khgh where 1 = 0"},
            {"confirm_reminder",
             "update t_khgh set TXRQ = :txrq, TXFS = :txfs, TXZT = 1, BZ = :bz, khqz = :khqz, lpmc = :lpmc, "
             "lppsrq = :lppsrq, HDZT = :hdzt, HDNR = :hdnr, TXJG = :txjg where jxsh = :jxsh and LSH = :lsh"
             },
            {"next_inspection", "update khda set JSTX = :jstx where jxsh = :jxsh and dph = :dph"},
            {"gifts", "select lpmc from b_lp"},
            // return visits
            {"due_visits",
             "select * from khda k where jxsh = :jxsh and hfzt = '0' and substr(tcrq, 1, 8) <= :due and not exists "
             "(select 1 from khhf v where v.jxsh = :jxsh and v.hflx = :hflx and v.dph = k.dph)"},
            {"visits", "select * from khhf where jxsh = :jxsh and hfrq between :d1 and :d2"},
            {"visit_empty", "select * from khhf where 1 = 0"},
            {"delete_visit", "delete from khhf where jxsh = :jxsh and dph = :dph and hflx = :hflx"},
            {"delete_visit_lines",
             "delete from hfwj where dph = :dph and hflx = :hflx and coalesce(wjlx, '') = :wjlx and not exists "
             "(select 1 from khhf where dph = :dph and hflx = :hflx)"},
            {"visits_in_range", "select count(*) as n from khhf where jxsh = :jxsh and hfrq between :d1 and :d2"},
            {"visit_stats_day",
             "select substr(hfrq, 1, 4) || '-' || substr(hfrq, 5, 2) || '-' || substr(hfrq, 7, 2) as hfrq, "
             "count(*) as rqhfl, count(*) * 100.0 / :zhfl as rqbfb from khhf where jxsh = :jxsh and hfrq between :d1 "
             "and :d2 group by substr(hfrq, 1, 4) || '-' || substr(hfrq, 5, 2) || '-' || substr(hfrq, 7, 2) "
             "order by 1 desc"},
            {"visit_stats_month",
             "select substr(hfrq, 1, 4) || '-' || substr(hfrq, 5, 2) as yf, count(*) as yfhfl, count(*) * 100.0 / "
             ":zhfl as yfbfb from khhf where jxsh = :jxsh and hfrq between :d1 and :d2 group by substr(hfrq, 1, 4) "
             "|| '-' || substr(hfrq, 5, 2) order by 1"},
            {"visit_stats_visitor",
             "select hfr, count(*) as hfrhfl, count(*) * 100.0 / :zhfl as hfrbfb from khhf where jxsh = :jxsh and "
             "hfrq between :d1 and :d2 group by hfr"},
            {"visit_stats_way",
             "select coalesce(hffs, '') as name, count(*) as num from khhf where jxsh = :jxsh and hfrq between :d1 "
             "and :d2 group by coalesce(hffs, '')"},
            {"visit_stats_satisfaction",
             "select coalesce(zmyd, '') as name, count(*) as num from khhf where jxsh = :jxsh and hfrq between :d1 "
             "and :d2 group by coalesce(zmyd, '')"},
            {"visit_stats_failure",
             "select coalesce(fgbcgyy, '') as name, count(*) as num from khhf where jxsh = :jxsh and hfrq between "
             ":d1 and :d2 group by coalesce(fgbcgyy, '')"},
            {"visit_stats_dissatisfaction",
             "select coalesce(bmyyy, '') as name, count(*) as num from khhf where jxsh = :jxsh and hfrq between :d1 "
             "and :d2 group by coalesce(bmyyy, '')"},
            {"visit_scores", "exec sp_khhf_xsy :jxsh, :d1, :d2"},
            {"questionnaire_types", "select distinct wjlx from wjwh where jxsh = :jxsh order by wjlx"},
            {"questions", "select * from wjwh where jxsh = :jxsh"},
            {"questions_of_type", "select * from wjwh where jxsh = :jxsh and wjlx = :wjlx"},
            {"delete_questionnaire", "delete from wjwh where jxsh = :jxsh and wjlx = :wjlx"},
            {"opinion_empty", "select * from t_khyj where 1 = 0"},
            {"opinion_number", "exec sp_getzyh 'khyjgl', :ny, :jxsh"},
            // delivery return visits
            {"delivery_due",
             "select * from khda k where jxsh = :jxsh and not exists (select 1 from sjhf s where s.dph = k.dph)"},
            {"delivery_visits", "select * from sjhf where jxsh = :jxsh and jxshfrq between :d1 and :d2"},
            {"delivery_empty", "select * from sjhf where 1 = 0"},
            {"stations", "select fwzh from jxsk where jxsh = :jxsh"},
            {"phrases", "select mc from b_hfxx"},
            {"deliveries_in_range", "select count(*) as n from sjhf where jxsh = :jxsh and jxshfrq between :d1 and :d2"},
            {"delivery_stats_day",
             "select substr(jxshfrq, 1, 4) || '-' || substr(jxshfrq, 5, 2) || '-' || substr(jxshfrq, 7, 2) as jxshfrq, "
             "count(*) as rqhfl, count(*) * 100.0 / :zhfl as rqbfb from sjhf where jxsh = :jxsh and jxshfrq between "
             ":d1 and :d2 group by substr(jxshfrq, 1, 4) || '-' || substr(jxshfrq, 5, 2) || '-' || "
             "substr(jxshfrq, 7, 2) order by 1 desc"},
            {"delivery_stats_month",
             "select substr(jxshfrq, 1, 4) || '-' || substr(jxshfrq, 5, 2) as yf, count(*) as yfhfl, count(*) * 100.0 / "
             ":zhfl as yfbfb from sjhf where jxsh = :jxsh and jxshfrq between :d1 and :d2 group by "
             "substr(jxshfrq, 1, 4) || '-' || substr(jxshfrq, 5, 2) order by 1"},
            {"delivery_stats_visitor",
             "select jxshfr, count(*) as hfrhfl, count(*) * 100.0 / :zhfl as hfrbfb from sjhf where jxsh = :jxsh and "
             "jxshfrq between :d1 and :d2 group by jxshfr"},
            // customer opinions
            {"opinions",
             "select * from T_KHYJ where FWZH = :jxsh and TCRQ between :d1 and :d2 and (LB is null or LB <> '投诉')"},
            {"archive_of_customer", "select * from khda where jxsh = :jxsh and yhmc = :yhmc order by dph limit 1"},
            // customer complaints
            {"complaints", "select * from tsxx where fwzh = :jxsh and rq between :d1 and :d2 and zt <> '0'"},
            // the work calendar
            {"prospect_classes", "select lb, ts from b_khlb where jxsh = :jxsh"},
            {"buyer_counts",
             "select xsy as czy, sum(case when substr(qyrq, 1, 8) = :ref then 1 else 0 end) as dq, "
             "sum(case when substr(qyrq, 1, 8) < :ref then 1 else 0 end) as gq, "
             "sum(case when substr(qyrq, 1, 8) > :ref then 1 else 0 end) as jl from xsht where jxsh = :jxsh and "
             "dj is not null and zt < '2' group by xsy"},
            {"customer_counts",
             "select xsy as czy, sum(case when substr(tcrq, 1, 8) = :ref then 1 else 0 end) as dq, "
             "sum(case when substr(tcrq, 1, 8) < :ref then 1 else 0 end) as gq, "
             "sum(case when substr(tcrq, 1, 8) > :ref then 1 else 0 end) as jl from khda where jxsh = :jxsh and "
             "hfzt = '0' group by xsy"},
            {"reception_prospects",
             "select czy, jqrq, substr(zhgjsj, 1, 8) as gj, lffs, sj, zhjg from jxs_gkjd where jxsh = :jxsh and "
             "coalesce(fgsh, '') = :fgsh"},
            {"reception_visits", "select jdr, count(*) as n from klb where jxsh = :jxsh and lb like '%到店' group by jdr"},
            {"reception_calls",
             "select jdr, count(*) as n from dhjl where jxsh = :jxsh and lb = '首次' and hjfs = '呼入' group by jdr"},
            {"planned_follow_ups",
             "select sum(case when xcgjrq = :d1 then 1 else 0 end) as one, sum(case when xcgjrq = :d2 then 1 else 0 "
             "end) as two from jxs_gkjd where jxsh = :jxsh and czy = :czy and zhjg = '待定'"},
            {"latest_messages",
             "select * from ywxx where (jsrdm = :czydm or fsrdm = :czydm) and (jsbm = :jxsh or fsbm = :jxsh) "
             "order by bh desc limit 10"},
            {"unread_remarks",
             "select zyh, khdw, qrr, shpz from jxs_gkjd where jxsh = :jxsh and czy = :czy and coalesce(shpz, '') <> '' "
             "and ydbz is null"},
            {"mark_remark_read", "update jxs_gkjd set ydbz = '1' where zyh = :zyh and jxsh = :jxsh"},
            {"staff_of_state", "select zymc from zyxx where zbbz = '2' and fwzh = :jxsh and zt = :zt"},
            {"pending_prospects_of", "select * from jxs_gkjd where jxsh = :jxsh and czy = :czy and zhjg = '待定'"},
            {"new_buyers_of", "select * from xsht where jxsh = :jxsh and xsy = :xsy and dj is not null and zt < '2'"},
            {"due_customers_of", "select * from khda where jxsh = :jxsh and xsy = :xsy and hfzt = '0'"},
            {"follow_ups_on", "select * from jxs_gkjd where jxsh = :jxsh and czy = :czy and zhjg = '待定' and xcgjrq = :d"},
            // the vehicle's delivered contracts (装潢)
            {"delivered_contracts", "select * from xsht where jxsh = :jxsh and dph = :dph and zt = '4'"},
            // audit and its cancellation, the dealer's own archive only
            {"audit",
             "update khda set zt = '1', jxsshsj = :stamp, jxsshr = :czy, shjg = '1' where jxsh = :jxsh and dph = :dph"},
            {"unaudit",
             "update khda set zt = '0', jxsshsj = '', jxsshr = '', shjg = '' where jxsh = :jxsh and dph = :dph"},
            // the referral counts of the dealer's archives, per referrer
            {"referral_recount",
             "update khda set jscs = (select count(*) from khda k where k.jxsh = :jxsh and k.jsr = khda.jsr) "
             "where jxsh = :jxsh and coalesce(trim(jsr), '') <> ''"},
            // the copy of an audited archive into the after-sales system
            {"aftersales_vehicle",
             "update t_clxx set xsgw = :xsy, cph = :cph, gcrq = :jdrq, sj_dz = :dz, sj_sfzh = :sfzh, sj_sjhm = :lxdh, "
             "gcdw = :yhdw, sjxm = :lxr, lzrq = :lzrq, clyt = :clyt, szdq = :szqy, szxs = :city, cq_sf = :sheng, "
             "tbrq2 = :tbrq, czsr = :birthday, sjxb = :xb, tbrq = :tbrq, bxdq = :jbrq, sj_bgdh = :dwdh "
             "where dph = :dph"},
            {"aftersales_customer",
             "update t_khxx set cz = :yhmc, KHSBH = :sfzh, CSRQ = :birthday, DWJC = :yhmc, DZ = :dz, YB = :yb, "
             "SJ = :lxdh, BGDH = :dwdh, JTDH = :dwdh, SZHY = :zy, EMAIL = :email, szsf = :sheng, szdq = :szqy, "
             "lxr = :lxr, lxrdh = :lxdh, lxrdz = :dz where exists (select 1 from t_clxx c where c.jxsh = :jxsh "
             "and c.dph = :dph and rtrim(c.fwzh) = rtrim(t_khxx.fwzh) and rtrim(c.fc) = rtrim(t_khxx.fc) "
             "and c.khh = t_khxx.khh)"},
        });
    // Some statements need care when changed. delete_visit_lines removes lines only when no khhf
    // row with the same dph and hflx is left, so it has to run after delete_visit. opinions tests
    // LB for null separately, because null <> '投诉' is not true in SQL and those rows would vanish.
    // referral_recount writes the group's count into every row of the group: three archives of a
    // dealer with the same jsr each get 3. aftersales_customer finds its customer through the
    // vehicle in t_clxx, comparing fwzh and fc without trailing blanks.
    return set;
}
TARVIK_REGISTER_STATEMENT_SET(CareStatements);

// The new dataset shares the server connection of cds_pub, so that connection must be set up
// first. It is returned without being opened and without a statement, both of which are left to
// the caller. With a parent given, the parent is handed to the dataset's constructor.
ClientDataSet* NewCareDataSet(const QString& name, const QString& provider, QObject* parent,
                              ClientDataSet* reconcileLike) {
    auto* ds = new ClientDataSet(name, parent);
    ds->SetRemoteServer(dm->cds_pub->RemoteServer());
    ds->SetProviderName(provider);
    // The parentheses choose the dataset before its handler is read; without reconcileLike it is
    // the archive dataset's handler that reports rejected rows.
    ds->OnReconcileError = (reconcileLike ? reconcileLike : dm->cds_khda)->OnReconcileError;
    return ds;
}

// Length and first character are tested after trimming, so blanks around a number do no harm,
// while a number written with +86 in front is refused: it has 14 characters and begins with a plus
// sign. On refusal the list stays untouched. No search for an existing entry is made, so a caller
// that wants each number once must look first.
bool AddMessageRecipient(const QString& number, const QString& name) {
    const QString n = number.trimmed();
    if (n.size() != 11 || !n.startsWith(QLatin1Char('1'))) return false;
    ClientDataSet* phones = dm->cds_phone;
    // The list is created on first use. Doing so only while it is closed keeps the recipients that
    // earlier calls added.
    if (!phones->Active()) phones->CreateDataSet();
    phones->Append();
    phones->FieldByName(QStringLiteral("phone")).SetAsString(n);
    phones->FieldByName(QStringLiteral("yhmc")).SetAsString(name.trimmed());
    phones->Post();
    return true;
}

// The dialog is found by class name and filled through named properties, so these property names
// must match the dialog's own, and a mismatch does not show at compile time. The number is trimmed
// but not tested as in AddMessageRecipient. Nothing is returned, so the caller does not learn how
// the dialog ended.
void OpenTextMessage(const QString& mobile, const QString& name) {
    ShowFormModal({.className = QString::fromLatin1(kTextMessageDialog),
                   .properties = {{QStringLiteral("SmsAccountKey"), DealerCode},
                                  {QStringLiteral("RecipientMobile"), mobile.trimmed()},
                                  {QStringLiteral("RecipientName"), name.trimmed()},
                                  {QStringLiteral("SmsSenderCode"), OperatorCode}}});
}

// Keeps the order in which the statement returns its rows, so a sorted list needs an "order by" in
// the statement. Rows "B ", "", "A", "B" give the entries "", "B", "A".
QStringList CareValues(const char* statement, const Params& params) {
    QStringList out{QString()};
    PrivateQuery q;
    q.open(CareSql(statement), params);
    for (q->First(); !q->Eof(); q->Next())
        out << q->Fields(0).AsString().trimmed();
    // This has to come after the trimming, so that values differing only in padding count as one.
    // The first occurrence stays, which keeps the empty entry at the top and merges blank rows
    // into it.
    out.removeDuplicates();
    return out;
}

QToolBar* CareToolBar(QWidget* form, QBoxLayout* layout, int at) {
    auto* bar = new QToolBar(form);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // QBoxLayout appends when the index is negative, which is how the default of -1 puts the bar
    // last.
    layout->insertWidget(at, bar);
    return bar;
}

// The owner is passed to the action as well as the bar, and the body runs later, when the action
// is triggered. Whatever the body captures by reference or pointer must therefore still exist
// then; locals of the calling function do not.
FormAction* CareTool(QWidget* owner, QToolBar* bar, const ActionSpec& action, std::function<void()> body,
                     const char* name) {
    auto* a = new FormAction(action, std::move(body), owner);
    if (name) a->setObjectName(QLatin1String(name));
    a->addTo(bar);
    return a;
}

// Can be called repeatedly in either direction, since both colour and state are set afresh from
// the flag.
void ShowBoxEditable(QWidget* w, bool editable) {
    QPalette p = w->palette();
    // Both colours come from the application's palette, not from the box. After a read-only call
    // the box's own Base is already the grey, so reading it back could not restore the editable
    // colour.
    p.setColor(QPalette::Base, editable ? QApplication::palette().color(QPalette::Base)
                                        : QApplication::palette().color(QPalette::Window));
    w->setPalette(p);
    // A read-only text box still lets the operator select and copy its text, which a disabled one
    // would not. Other controls, combo boxes for example, have no such shared setting and are
    // disabled as a whole.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setReadOnly(!editable);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        m->setReadOnly(!editable);
    else
        w->setEnabled(editable);
}

// Closing the QMdiSubWindow makes Qt close the form inside it too, so the form can still refuse
// and both then stay open. The result of close() is not passed on, so a caller must not assume
// that the form has gone, nor go on using it as if it were surely still there.
void CloseWorkForm(WorkForm* form) {
    if (QMdiSubWindow* w = form->subWindow())
        w->close();
    else
        form->close();
}

} // namespace tarvik
