-- Demo installation, part 9: thirteen months of sales contracts of dealer "100001" (October 2025 to
-- October 2026) for the sales order statistics: twelve contracts a month, most invoiced and delivered,
-- a deferred invoice now and then, one returned contract a month; each with insurance, plates,
-- decoration, loans and forecast rebates as its number gives, its decoration lines and the after-sales
-- system's material issues; the receipts of the contracts that stand invoiced (paid in full) and the
-- manufacturer's rebates of some of their vehicles; the month-end stock copies of those months; two
-- rows of the after-sales insurance desk. The rows are generated, so that the first creation of the demo database
-- stays quick; they stay clear of the demo's current months, which the other forms show.

insert into xsht (jxsh, fgsh, fgsjc, htbh, zt, cwzt, fph, qyrq, kprq, jcrq, jssj, yhmc, lxr, lxrdh, xsy, cx, xh, clys,
                  dph, bsxh, ghdw, ywlx, xslx, xstj, xxly, fkfs, gclx, ck, yhje, ygck, jj, cbj, xsjlj, wddbj, dj, yfk,
                  qkje, cbgs, bxf, ylf, ccs, qtx, csryzrx, ybsr, bxfhj, bxyhje, bxcb, bxlr, sjsyx, sjjqx, sjbxf, pzf,
                  spfwf, spsxf, pzfcb, splr, zszsf, zsfhj, zsfhjcb, gss, sjzsf, zhlr, ajdw, bank, dkje, dksxf, dygzf,
                  dydbf, ajlr, ckf, qtf, qtfcb, qtfhj, jbflje1, xsflje1, xq, memo)
with recursive n(i) as (select 1 union all select i + 1 from n where i < 156),
a as (select i, (i - 1) / 12 as m, (i - 1) % 12 + 1 as s from n),
b as (select i, m, s,
             case when m < 3 then substr('202510202511202512', 6 * m + 1, 6)
                  else '2026' || substr('01020304050607080910', 2 * m - 5, 2) end as ym,
             substr('020406081012141618202224', 2 * s - 1, 2) as qd,
             substr('050709111315171921232527', 2 * s - 1, 2) as kd,
             substr('060810121416182022242628', 2 * s - 1, 2) as jd,
             case when s = 11 then '5' when s = 12 then '3' when s = 10 then '2' else '4' end as zt,
             case i % 3 when 0 then 139800 when 1 then 87800 else 368000 end as ck,
             case when i % 7 = 0 then '' when i % 2 = 0 then '远澜示范财产保险' else '东岳示范保险' end as cbgs,
             case when i % 3 = 0 then '按揭' else '现款' end as fkfs,
             case when i % 3 <> 2 then 500 else 0 end as spfwf,
             case when i % 2 = 1 then 2000 else 0 end as zsfhj
      from a)
select '100001',
       case when i % 5 = 0 then '10000101' when i % 5 = 1 then '10000102' else '' end,
       case when i % 5 = 0 then '城西展厅' when i % 5 = 1 then '滨江展厅' else '' end,
       'D' || ym || substr('001002003004005006007008009010011012', 3 * s - 2, 3), zt,
       case when zt = '4' then '3' else '2' end,
       case when zt = '1' then '' when s = 10 and m % 4 = 0 then '延迟开票' else 'FP' || ym || cast(100 + s as varchar(3)) end,
       ym || qd, case when zt = '1' then null else ym || kd end, case when zt in ('4', '5') then ym || jd else null end,
       case when zt = '4' then ym || jd || '163000' else null end,
       substr('陈明周丽吴强郑华王芳孙悦刘洋黄静', 2 * (i % 8) + 1, 2), substr('陈明周丽吴强郑华王芳孙悦刘洋黄静', 2 * (i % 8) + 1, 2),
       '13800' || cast(100000 + i as varchar(6)), case when i % 2 = 0 then '张伟' else '李娜' end,
       case i % 3 when 0 then '远澜S5' when 1 then '远澜E3' else '远澜X9' end,
       case i % 3 when 0 then 'S5 1.5T 自动豪华型' when 1 then 'E3 1.5L 自动精英型' else 'X9 2.0T 四驱旗舰型' end,
       case i % 3 when 0 then '珍珠白' when 1 then '天际蓝' else '曜石黑' end,
       'LYLD' || ym || cast(100 + s as varchar(3)), 'N' || ym || cast(100 + s as varchar(3)),
       case when i % 3 = 2 then '远澜进口汽车' else '远澜汽车' end, '新车销售',
       case when i % 6 = 0 then '批发' when i % 10 = 0 then '转卖' else '直销' end,
       case i % 4 when 0 then '其他' when 1 then '本品牌置换' when 2 then '报批' else '外销' end,
       case i % 5 when 0 then '朋友介绍' when 1 then '网络媒体' when 2 then '电视广告' when 3 then '展厅来店' else '老客户介绍' end,
       fkfs, case when i % 4 = 0 then '订车' else '现车' end,
       ck, case i % 4 when 0 then 3000 when 1 then 2000 else 1000 end,
       ck - case i % 4 when 0 then 3000 when 1 then 2000 else 1000 end, ck - 12000,
       case when i % 5 = 0 then ck - 11000 else 0 end, ck - 4000, ck - 5000, 5000,
       0, 0,
       cbgs, case when cbgs = '' then 0 else 3200 end, case when cbgs = '' then 0 else 950 end,
       case when cbgs = '' then 0 else 420 end, 0, case when cbgs = '' then 0 else 100 end,
       case when cbgs <> '' and i % 4 = 1 then 800 else 0 end,
       case when cbgs = '' then 0 else 4250 + case when i % 4 = 1 then 800 else 0 end end,
       case when cbgs <> '' and i % 5 = 2 then 200 else 0 end, case when cbgs = '' then 0 else 3600 end,
       case when cbgs = '' then 0 else 650 end, case when cbgs = '' then 0 else 3200 end,
       case when cbgs = '' then 0 else 950 end, case when cbgs = '' then 0 else 4150 end,
       case when spfwf > 0 then 125 else 0 end, spfwf, case when spfwf > 0 then 100 else 0 end,
       case when spfwf > 0 then 200 else 0 end, case when spfwf > 0 then 400 else 0 end,
       case when i % 4 = 2 then 500 else 0 end, zsfhj, case when zsfhj > 0 then 1100 else 0 end,
       case when zsfhj > 0 then 150 else 0 end, zsfhj, case when zsfhj > 0 then 750 else 0 end,
       case when fkfs = '按揭' then '远澜示范融资担保' else '' end, case when fkfs = '按揭' then '中国工商银行' else '' end,
       case when fkfs = '按揭' then ck / 2 else 0 end, case when fkfs = '按揭' then 1000 else 0 end,
       case when fkfs = '按揭' then 300 else 0 end, case when fkfs = '按揭' then 1500 else 0 end,
       case when fkfs = '按揭' then 800 else 0 end, 200, case when i % 6 = 1 then 600 else 0 end,
       case when i % 6 = 1 then 400 else 0 end, case when i % 6 = 1 then 600 else 0 end, 1500,
       case when i % 2 = 0 then 800 else 0 end, '杭州', '订单统计演示'
from b;

-- Decoration lines: film and mats for every contract that sold decoration, a gift of the accessory
-- supplier for every other.
insert into xszs (jxsh, fgsh, htbh, lb, mc, dph, zsdm, dj, sl, zkj, xsj, memo, gss, zslb, gg, gysmc, zdxsj, clss)
select jxsh, fgsh, htbh, '购买', '隔热膜', dph, 'ZH-FILM-01', 700, 1, 1500, 1800, '', 100, '贴膜', '全车', '远澜精品供应', 1200, '本店'
from xsht where jxsh = '100001' and memo = '订单统计演示' and zsfhj > 0;
insert into xszs (jxsh, fgsh, htbh, lb, mc, dph, zsdm, dj, sl, zkj, xsj, memo, gss, zslb, gg, gysmc, zdxsj, clss)
select jxsh, fgsh, htbh, '购买', '原厂脚垫', dph, 'TY-MAT-01', 200, 2, 250, 300, '', 25, '内饰', '全包围', '华东汽配', 220, '本店'
from xsht where jxsh = '100001' and memo = '订单统计演示' and zsfhj > 0;
insert into xszs (jxsh, fgsh, htbh, lb, mc, dph, zsdm, dj, sl, zkj, xsj, memo, gss, zslb, gg, gysmc, zdxsj, clss)
select jxsh, fgsh, htbh, '赠送', '车载香氛', dph, 'JP-G001', 45, 1, 0, 100, '', 0, '精品', '标准', '远澜精品供应', 0, '本店'
from xsht where jxsh = '100001' and memo = '订单统计演示' and zsfhj = 0 and cast(substr(htbh, 8, 3) as integer) % 2 = 0;

-- The after-sales system issued the film of the delivered contracts, on their delivery day.
insert into t_xs (fwzh, pjshbz, fc, xshtbh, xsdh)
select jxsh, '1', '', htbh, 'XD' || substr(htbh, 2, 9)
from xsht where jxsh = '100001' and memo = '订单统计演示' and zsfhj > 0 and zt = '4';
insert into t_wts_cl (fwzh, fc, wtsh, clh, sl, dj, llrq, cldl)
select s.fwzh, s.fc, s.xsdh, 'ZH-FILM-01', 1, 680, h.jcrq, '远澜原厂'
from t_xs s inner join xsht h on h.jxsh = s.fwzh and h.htbh = s.xshtbh where h.memo = '订单统计演示';

-- Receipts of the contracts that stand invoiced (a returned contract has none): the deposit in cash
-- on the signing day, then on the invoicing day the rest of the total, a mortgage's down payment by
-- card and its loan from the bank. The total is the price agreed with insurance, decoration, plates,
-- loan and other fees; paid is the receipts, owed what is left (nothing).
insert into htsk (zyh, jxsh, htbh, pzh, fksj, fklb, zy, fkfs, je, zcje, skr, czy, memo, bz, fgsh, fkr, zt, jzr,
                  jzsj, yh, dph)
with t as (select jxsh, fgsh, htbh, dph, qyrq, kprq, xsy, yhmc, fkfs, bank, dj, coalesce(dkje, 0) as dkje,
                  coalesce(ygck, 0) + coalesce(bxfhj, 0) + coalesce(zsfhj, 0) + coalesce(spfwf, 0) +
                  coalesce(spsxf, 0) + coalesce(dksxf, 0) + coalesce(qtfhj, 0) as ze,
                  'S' || substr(htbh, 4, 4) || '0' || substr(htbh, 8, 3) as stem
           from xsht where jxsh = '100001' and memo = '订单统计演示' and zt in ('2', '3', '4')),
r as (select stem || '1' as zyh, t.*, qyrq || '103000' as fksj, '定金' as fklb, '合同定金' as zy, '现金' as way,
             dj as je, yhmc as payer from t
      union all
      select stem || '2', t.*, kprq || '150000', '车款',
             case when fkfs = '按揭' then '首付款' else '合同车款' end,
             case when cast(substr(htbh, 8, 3) as integer) % 2 = 0 then '银行' else '刷卡' end,
             ze - dj - dkje, yhmc from t
      union all
      select stem || '3', t.*, kprq || '160000', '车款', '银行按揭贷款', '银行', dkje, bank from t where dkje > 0)
select zyh, jxsh, htbh, '', fksj, fklb, zy, way, je, 0, xsy, xsy, '', '1', fgsh, payer, '1', '', '', '', dph
from r;
update xsht set ygzje = coalesce(ygck, 0) + coalesce(bxfhj, 0) + coalesce(zsfhj, 0) + coalesce(spfwf, 0) +
                        coalesce(spsxf, 0) + coalesce(dksxf, 0) + coalesce(qtfhj, 0),
                yfk = (select sum(h.je - coalesce(h.zcje, 0)) from htsk h where h.jxsh = xsht.jxsh and h.htbh = xsht.htbh)
where jxsh = '100001' and memo = '订单统计演示' and zt in ('2', '3', '4');
update xsht set qkje = ygzje - yfk where jxsh = '100001' and memo = '订单统计演示' and zt in ('2', '3', '4');

-- Rebates of those vehicles: the manufacturer's policy rebate of every other contract, approved on the
-- invoicing day, and a quarterly volume rebate of every fourth, waiting for approval.
insert into jxsfl (jxsh, dph, fllx, zt, tcbz, je, flrq, czy, rq, memo, shr, shsj)
select jxsh, dph, '厂家政策返利', '2', '0', jbflje1, kprq, '管理员', kprq, '订单统计演示', '管理员', kprq || '101500'
from xsht where jxsh = '100001' and memo = '订单统计演示' and zt in ('2', '3', '4')
            and cast(substr(htbh, 8, 3) as integer) % 2 = 1;
insert into jxsfl (jxsh, dph, fllx, zt, tcbz, je, flrq, czy, rq, memo, shr, shsj)
select jxsh, dph, '季度销量返利', '1', '0', 800, kprq, '管理员', kprq, '订单统计演示', null, null
from xsht where jxsh = '100001' and memo = '订单统计演示' and zt in ('2', '3', '4')
            and cast(substr(htbh, 8, 3) as integer) % 4 = 0;

-- Month-end stock copies: the cars left at each month's end, by series.
insert into jxs_clkc_jc (jxsh, fgsh, yd, dph, cx, ys, xh)
with recursive n(i) as (select 1 union all select i + 1 from n where i < 117),
a as (select i, (i - 1) / 9 as m, (i - 1) % 9 as k from n)
select '100001', '', case when m < 3 then substr('202510202511202512', 6 * m + 1, 6)
                          else '2026' || substr('01020304050607080910', 2 * m - 5, 2) end,
       'LYLJ' || cast(1000 + i as varchar(4)),
       case when k < 4 then '远澜S5' when k < 7 then '远澜E3' else '远澜X9' end,
       case when k < 4 then '珍珠白' when k < 7 then '天际蓝' else '曜石黑' end,
       case when k < 4 then 'S5 1.5T 自动豪华型' when k < 7 then 'E3 1.5L 自动精英型' else 'X9 2.0T 四驱旗舰型' end
from a where k < 6 + m % 4;

-- The after-sales insurance desk's policies of the demo dealer's customers.
insert into t_bxxx (tbr, sbr, bxgs, tbrq, jbrq, lxr, lxdh, dz, xb, sfzh, jbr, dph, cph, xh, fdjh, ys, JQXBDH, JQXBDJE,
                    JQXSXFS, JQXSXF, SYBXDH, SYXBDJE, SYXSXFS, SYXSXF, JQXFPE, SYXFPE, TBXS, SXFWZ, czy, czsj)
values
  ('陈明', '陈明', '远澜示范财产保险', '20261005', '20271004', '陈明', '13800100001', '杭州市西湖区', '男',
   '330106199001010011', '张伟', 'LYLD202610101', '浙A·D1001', 'S5 1.5T 自动豪华型', 'E26120101', '珍珠白', 'JQ2610001',
   950, 4, 38, 'SY2610001', 3200, 15, 480, 950, 3200, '新保', '远澜示范', '管理员', '20261005103000'),
  ('周丽', '周丽', '东岳示范保险', '20261006', '20271005', '周丽', '13800100002', '杭州市滨江区', '女',
   '330108199203030022', '李娜', 'LYLD202610102', '浙A·D1002', 'E3 1.5L 自动精英型', 'E26120102', '天际蓝', 'JQ2610002',
   950, 4, 38, 'SY2610002', 2600, 12, 312, 950, 2600, '新保', '远澜示范', '管理员', '20261006103000');
