-- The dealer's reports to the manufacturer: competitor monitoring, violation, document-reissue and
-- market reports, operation evaluations, remittances, test-drive car applications and salaries.

-- Function rows of the business tree for the reports that open without a right check, with their
-- actions below them.
insert into xtgn_jxs (gndm, gnmc, memo, sfcd, gnpy, qxdm)
select v.gndm, v.gnmc, null, v.sfcd, v.gnpy, v.qxdm
from (select 'B0621' as gndm, '违规举报报告' as gnmc, '1' as sfcd, 'WGJB' as gnpy, 'B0604' as qxdm
      union all select 'B062101', '检索', '', '', 'B060401'
      union all select 'B062102', '新建', '', '', 'B060402'
      union all select 'B062103', '打开', '', '', 'B060403'
      union all select 'B062104', '删除', '', '', 'B060404'
      union all select 'B0622', '随车资料补办', '1', 'SCZLBB', 'B0605'
      union all select 'B062201', '检索', '', '', 'B060501'
      union all select 'B062202', '新建', '', '', 'B060502'
      union all select 'B062203', '打开', '', '', 'B060503'
      union all select 'B062204', '删除', '', '', 'B060504'
      union all select 'B062205', '导出', '', '', 'B060505'
      union all select 'B0623', '试乘试驾车申请', '1', 'SCSJSQ', 'B0606'
      union all select 'B062301', '检索', '', '', 'B060601'
      union all select 'B062302', '新建', '', '', 'B060602'
      union all select 'B062303', '打开', '', '', 'B060603'
      union all select 'B062304', '删除', '', '', 'B060604') v
where not exists (select 1 from xtgn_jxs x where x.gndm = v.gndm)
  and not exists (select 1 from xtgn_jxs x where v.gnpy <> '' and x.gnpy = v.gnpy);

-- Competitor monitoring of the month.
insert into jzppjc (jxsh, zyh, jxsjc, yf, rq, czymc, zs, jcpp, xh, hdsj, hdlx, hdms)
values
  ('100001', '2026120001', '远澜示范店', '202612', '20261203', '管理员', '1', '别克', '英朗', '12月1日至7日', '降价促销',
   '英朗全系优惠一万元，送首保'),
  ('100001', '2026120002', '远澜示范店', '202612', '20261210', '管理员', '2', '大众', '朗逸', '12月8日起', '新品上市',
   '朗逸新款上市，店头试驾活动'),
  ('100001', '2026120003', '远澜示范店', '202612', '20261215', '管理员', '3', '丰田', '卡罗拉', '周末两天', '推广活动',
   '商场外展，现场订车抽奖');

-- A violation report not confirmed yet, and one the business representative turned down.
insert into wgjbbg (jxsh, zyh, jxsjc, jbr, jbrq, bjhjxsjc, ms, zt, qrr, qrrq, swdbspyj, swdbspjg, swdbspr, swdbsprq)
values
  ('100001', '2026120001', '远澜示范店', '管理员', '20261205', '萧山某汽车商行', '跨区域低价销售远澜新车，报价低于指导价。', '1',
   null, null, null, null, null, null),
  ('100001', '2026120002', '远澜示范店', '管理员', '20261208', '滨江二手车市场某商户', '以本店名义对外宣传并收取订金。', '3',
   '管理员', '20261208', '证据不足，请补充照片。', '2', '王代表', '20261211');

-- Document reissues: one waiting, one processed and waiting for the dealer's acceptance.
insert into sczlbbbg (jxsh, zyh, jxsjc, rq, czymc, bbnr, bbyy, dph, fdjh, tgzl, zt, clr, clrq, bbje, cljg)
values
  ('100001', '2026120001', '远澜示范店', '20261206', '管理员', '合格证', '客户遗失合格证，需补办上牌。', 'LVWDEMO0000000001', 'E1001',
   '客户身份证复印件、购车发票复印件', '1', null, null, null, null),
  ('100001', '2026120002', '远澜示范店', '20261209', '管理员', '保养手册', '保养手册破损。', 'LVWDEMO0000000002', 'E1002',
   '破损手册照片', '2', '李处理', '20261212', 50, '1');

-- Market reports: one to confirm, one already reviewed.
insert into zdscxxfk (jxsh, bgh, jxsmc, tbrq, tbr, tbrdh, tbrsj, tbryx, xxztc, xxlb, xxly, xxzy, zw, zt, shr, shyj, shrq)
values
  ('100001', '2026120001', '远澜示范店', '20261204', '管理员', '0571-88886666', '13900000001', 'sales@example.com',
   '地方政策', '政策法规', '网上信息', '本市年底前发放新能源车消费券', '消费券每张三千元，限本市户籍购车使用。', '1', null, null, null),
  ('100001', '2026120002', '远澜示范店', '20261211', '管理员', '0571-88886666', '13900000001', 'sales@example.com',
   '乘用车行业总体', '销售/市场情况', '终端收集', '年底冲量，各品牌优惠加大', '周边竞品店普遍让利一至两万元。', '3', '市场部',
   '信息及时，已汇总。', '20261214');
