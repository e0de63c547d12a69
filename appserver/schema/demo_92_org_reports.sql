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

-- The manufacturer's evaluations of the dealer this quarter and the last, with their scored items.
insert into lckhml (fwzh, bh, fwzjc, nf, jd, kpysx, xsgsdm, swdb, rq, kprq, zt, shrq, shrmc, memo, cls, je, zf)
values
  ('100001', 1, '远澜示范店', '2026', '03', '服务经理', 'X01', '杭州办事处', '20260928', '20260925', '2', '20261008', '周审核',
   '整改及时', 32, 160000, 86.5),
  ('100001', 2, '远澜示范店', '2026', '04', '服务经理', 'X01', '杭州办事处', '20261205', '20261203', '2', '20261210', '周审核',
   null, 41, 205000, 91),
  ('100001', 3, '远澜示范店', '2026', '04', '中心主任', 'X01', '杭州办事处', '20261212', '20261211', '1', null, null, null, 41,
   205000, 78.5);
insert into lckhnr (fwzh, bh, xmbh, jd, xmmc, pjbz, pfbz, df, gsyq, zrrmc, yqwcrq, wcqkfh)
values
  ('100001', 1, '001', '03', '展厅接待', '三分钟内接待到店客户', 30, 27, '周末增派接待人员', '李娜', '20261015', '已完成'),
  ('100001', 1, '002', '03', '试乘试驾', '试驾车状态良好，路线规范', 30, 28, null, null, null, null),
  ('100001', 1, '003', '03', '交车仪式', '交车流程完整', 40, 31.5, '交车区布置', '张伟', '20261020', '已完成'),
  ('100001', 2, '001', '04', '展厅接待', '三分钟内接待到店客户', 30, 29, null, null, null, null),
  ('100001', 2, '002', '04', '试乘试驾', '试驾车状态良好，路线规范', 30, 27, '试驾路线图更新', '张伟', '20261220', null),
  ('100001', 2, '003', '04', '交车仪式', '交车流程完整', 40, 35, null, null, null, null),
  ('100001', 3, '001', '04', '展厅接待', '三分钟内接待到店客户', 30, 22, '高峰时段接待不足', '李娜', '20261231', null),
  ('100001', 3, '002', '04', '试乘试驾', '试驾车状态良好，路线规范', 30, 26.5, null, null, null, null),
  ('100001', 3, '003', '04', '交车仪式', '交车流程完整', 40, 30, '交车讲解不完整', '张伟', '20261231', null);

-- Remittances of the month: one received by the manufacturer, one not yet.
insert into cwdk (jxsh, zyh, jxsjc, pzh, dksj, zy, dkfs, je, dkr, memo, zt, shr, shsj, xsgsdm, pmdkdw, pmdkrq)
values
  ('100001', 'C261200001', '远澜示范店', 'HD20261202001', '20261202093000', '十二月车款', '银行转帐', 1200000, '管理员', null,
   '1', '财务部', '20261203100000', 'X01', '远澜示范汽车销售服务有限公司', '20261202'),
  ('100001', 'C261200002', '远澜示范店', 'CD20261209001', '20261209143000', '承兑汇票提车', '银行承兑', 800000, '管理员',
   '三个月承兑', '0', null, null, 'X01', '远澜示范汽车销售服务有限公司', '20261209');
update cwdk set cdcprq = '20261209', cddqrq = '20270309' where zyh = 'C261200002';

-- A test-drive car application with a car already in use and the cars asked for.
insert into scsjml (jxsh, zyh, jxsjc, sqr, sqrq, lxr, lxdh, xsgsdm, fxc, swdb, zt, memo)
values ('100001', '2026120001', '远澜示范店', '管理员', '20261208', '李娜', '13800000002', 'X01', '华东大区', '杭州办事处', '1',
        '年底试驾活动用车');
insert into scsjnrlc (zyh, dph, xh, clys, sprq, ckms)
select '2026120001', dph, xh, clys, '20260315', '车况良好，里程一万二千公里' from khda where jxsh = '100001'
order by dph limit 1;
insert into scsjnrxc (zyh, xh, clys, sl, zk, clyt)
values ('2026120001', 'S5 1.5T 自动豪华型', '珍珠白', 2, 0.95, '试驾车'),
       ('2026120001', 'E3 1.5L 自动精英型', '珍珠白', 1, 0.95, '代步车');
