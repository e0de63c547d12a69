-- Demo installation, part 8f: the maker's marketing programmes of dealer "100001" (sales company X01).
-- Plans of each family in December 2026 in several states, with review opinions, items and media:
--   促销活动计划 (jxs_ewcxml)       2026120001 "1" new; 2026120002 "2" passed by 市场部;
--                                   2026120003 "6" passed (通过（可执行）); 2026120004 "F" void
--   Corvel车·Velisto专区 (xzcx)    2026120001 "1"; 2026120002 "4" not passed, zt2 "3";
--                                   2026120003 "6" passed (ready for 结算); 2026120004 "B" (材料 open);
--                                   2026120005 "C"
--   额度内广告计划 (encx)           2026120001 "1"; 2026120002 "3" passed (结算); 2026120003 "5"; 2026120004 "8"
--   终端专项推广 (zxcx)             2026120001 "1"; 2026120002 "2" not passed (may be changed);
--                                   2026120003 "6" passed (结算); 2026120004 "D"
--   终端开业推广 (kycx)             2026120001 "1"; 2026120002 "5" passed (结算); 2026120003 "B"; 2026120004 "C"
--   远程服务快车专区 (yccx)         2026120001 "1"; 2026120002 "6" passed (结算); 2026120003 "7"

-- The in-quota, special terminal and opening lists in the marketing group of the business tree.
insert into xtgn_jxs (gndm, gnmc, memo, sfcd, gnpy, qxdm)
select 'B0611', '额度内广告计划', null, '1', 'ENCX', 'B0611'
where not exists (select 1 from xtgn_jxs where gnpy = 'ENCX');
insert into xtgn_jxs (gndm, gnmc, memo, sfcd, gnpy, qxdm)
select 'B0612', '终端专项推广', null, '1', 'ZXCX', 'B0612'
where not exists (select 1 from xtgn_jxs where gnpy = 'ZXCX');
insert into xtgn_jxs (gndm, gnmc, memo, sfcd, gnpy, qxdm)
select 'B0613', '终端开业推广', null, '1', 'KYCX', 'B0613'
where not exists (select 1 from xtgn_jxs where gnpy = 'KYCX');

insert into jxs_ewcxml (zyh, jxszyh, jxsh, jxsjc, xsgsdm, fxc, swdb, tjr, tjrq, jxszhxgsj, xmfy, mtfy, hjfy,
                        tgbxjhj, sbhjfy, zt, shzt, zt2, qhfzr, hdbj, jzdsfx, xsxz, hdzt, hdksrq, hdjsrq, hddd,
                        hdxs, hdss, xsyg, llyg, ppjsxgyg, rwggnr, dtggnr, shr1, shrq1, shyj1, url)
values
  ('2026120001', '10000EW26120001', '100001', '远澜示范店', 'X01', '大区', '区域经理', '管理员', '20261202',
   '20261202093000', 8000, 12000, 20000, null, null, '1', null, null, '李娜', '年末购车旺季', '竞品降价',
   '11月终端120辆', '远澜冬季购车节', '20261220', '20261231', '杭州市西湖区文三路广场', '现场促销,试乘试驾',
   '两周', '预计成交30辆', '每日300人次', '提升品牌知名度', '软文三篇', '交通电台30秒', null, null, null, null),
  ('2026120002', '10000EW26120002', '100001', '远澜示范店', 'X01', '大区', '区域经理', '管理员', '20261205',
   '20261205101500', 5000, 6000, 11000, null, null, '2', '1', null, '李娜', '新车上市', '同级竞品多',
   '月销百辆', '远澜E3上市品鉴会', '20261215', '20261216', '展厅', '品鉴会', '两天', '预计成交10辆',
   '每日100人次', '新车认知', '软文一篇', '无', '赵敏', '20261208', '同意，注意控制费用。', null),
  ('2026120003', '10000EW26120003', '100001', '远澜示范店', 'X01', '大区', '区域经理', '管理员', '20261206',
   '20261206110000', 3000, 4000, 7000, 6500, null, '6', '1', null, '李娜', '元旦促销', '无', '稳定',
   '元旦团购会', '20261228', '20270102', '展厅', '团购', '一周', '预计成交15辆', '每日150人次', '口碑',
   '软文一篇', '电台15秒', '赵敏', '20261207', '同意。', '/upload/ewcx/EW20261206110000.pdf'),
  ('2026120004', '10000EW26120004', '100001', '远澜示范店', 'X01', '大区', '区域经理', '管理员', '20261209',
   '20261209090000', 1000, 0, 1000, null, null, 'F', '2', null, '王芳', null, null, null, '社区巡展',
   '20261212', '20261213', '社区', '巡展', '两天', null, null, null, null, null, '赵敏', '20261210',
   '活动重复，作废。', null);

insert into jxs_ewcxxmnr (zyh, bh, xmmc, ms, klj, zk, fy, ksrq, jsrq, gg, ggs, fylx, gglx)
values
  ('2026120001', 1, '场地租赁', '广场场地两周', 5000, 100, 5000, '20261220', '20261231', '600平米', '1', '活动费', '场地'),
  ('2026120001', 2, '礼品', '购车礼包', 3000, 100, 3000, '20261220', '20261231', '套', '100', '活动费', '礼品');
insert into jxs_ewcxmtnr (zyh, bh, mtmc, xczt, ksrq, jsrq, zxsj, xh, bmsd, gg, sc, klj, zk, sj, fylx, gglx)
values
  ('2026120001', 1, '钱江晚报', '冬季购车节', '20261218', '20261225', '周五', '远澜S5', 'A叠', '半版', '1',
   12000, 100, 12000, '广告费', '报纸');

insert into jxs_xzcxml (zyh, jxszyh, jxsh, jxsjc, xsgsdm, fxc, swdb, tjr, tjrq, jxszhxgsj, xmfy, mtfy, hjfy,
                        tgbxjhj, sbhjfy, zt, shzt, zt2, qhfzr, xsxz, hdzt, hdksrq, hdjsrq, hddd, hdxs, hdss, xsyg,
                        llyg, ppjsxgyg, zdxl, shr1, shrq1, shyj1, shr2, shrq2, shyj2, zshr1, zshrq1, zshyj1,
                        zshr2, zshrq2, zshyj2, jsshr1, jsshrq1, jsshyj1, zshr5, zshrq5, zshyj5, kddh, kdgs,
                        hxcl1, hxcl5, hxcl7, hxcl10, hxmemo, hxzbmemo, url)
values
  ('2026120001', '10000EW26120001', '100001', '远澜示范店', 'X01', '华东大区', '杭州办事处', '管理员', '20261203',
   '20261203140000', 6000, 3000, 9000, null, null, '1', null, null, '李娜',
   '上月提车12辆，本年度提车130辆，上月终端10辆，本年度终端125辆。',
   '"Corvel车·Velisto--汽车行业首创动态服务行销模式"巡展活动', '20261222', '20261223', '萧山区商业广场',
   '演艺活动,礼品赠送,现场游戏,车辆介绍,服务咨询,试乘试驾', '12月22日至23日', '目标客户80人', '每日500人次',
   '预计当场实现销售5辆;预计产生意向客户60人。', 36, null, null, null, null, null, null, null, null, null,
   null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('2026120002', '10000EW26120002', '100001', '远澜示范店', 'X01', '华东大区', '杭州办事处', '管理员', '20261204',
   '20261204100000', 4000, 2000, 6000, null, null, '4', '2', '3', '李娜',
   '上月提车12辆，本年度提车130辆，上月终端10辆，本年度终端125辆。', '滨江巡展', '20261219', '20261220',
   '滨江区', '巡展', '两天', '目标客户40人', '每日200人次', '预计当场实现销售2辆;预计产生意向客户30人。', 20,
   '孙强', '20261205', '同意。', '周涛', '20261206', '同意。', '吴静', '20261207', '请补充场地照片。', '郑浩',
   '20261208', '预算偏高，请调整。', null, null, null, null, null, null, null, null, null, null, null, null,
   null, null, null),
  ('2026120003', '10000EW26120003', '100001', '远澜示范店', 'X01', '华东大区', '杭州办事处', '管理员', '20261201',
   '20261201090000', 5000, 5000, 10000, 9000, null, '6', '1', null, '李娜',
   '上月提车12辆，本年度提车130辆，上月终端10辆，本年度终端125辆。', '余杭巡展', '20261210', '20261211',
   '余杭区', '巡展', '两天', '目标客户50人', '每日300人次', '预计当场实现销售3辆;预计产生意向客户40人。', 25,
   '孙强', '20261202', '同意。', '周涛', '20261203', '同意。', '吴静', '20261203', '同意。', '郑浩', '20261204',
   '同意执行。', null, null, null, null, null, null, null, null, null, null, null, null, null, null, null),
  ('2026120004', '10000EW26120004', '100001', '远澜示范店', 'X01', '华东大区', '杭州办事处', '管理员', '20261201',
   '20261201080000', 5000, 5000, 10000, 9500, null, 'B', '1', null, '李娜',
   '上月提车12辆，本年度提车130辆，上月终端10辆，本年度终端125辆。', '西湖巡展', '20261205', '20261206',
   '西湖区', '巡展', '两天', '目标客户50人', '每日300人次', '预计当场实现销售4辆;预计产生意向客户45人。', 30,
   '孙强', '20261201', '同意。', '周涛', '20261201', '同意。', '吴静', '20261201', '同意。', '郑浩', '20261202',
   '同意执行。', '孙强', '20261210', '材料齐全。', '郑浩', '20261212', '核销材料已收到。', 'SF1234567890',
   '顺丰速运', 2, 1, 3, 20, '照片二十张，发票三张。', '请补寄发票复印件。', null),
  ('2026120005', '10000EW26120005', '100001', '远澜示范店', 'X01', '华东大区', '杭州办事处', '管理员', '20261201',
   '20261201070000', 3000, 2000, 5000, 5000, 4800, 'C', '1', null, '王芳',
   '上月提车12辆，本年度提车130辆，上月终端10辆，本年度终端125辆。', '拱墅巡展', '20261202', '20261203',
   '拱墅区', '巡展', '两天', '目标客户30人', '每日200人次', '预计当场实现销售2辆;预计产生意向客户20人。', 18,
   null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null,
   'YT0000001', '圆通速递', 1, 1, 2, 10, '材料已寄出。', null, null);

insert into jxs_xzcxxmnr (zyh, bh, xmmc, ms, klj, zk, fy, ksrq, jsrq, gg, ggs, fylx, gglx)
values
  ('2026120001', 1, '舞台搭建', '舞台与音响', 4000, 100, 4000, '20261222', '20261223', '10x6米', '1', '活动费', '搭建'),
  ('2026120001', 2, '演艺', '乐队两场', 2000, 100, 2000, '20261222', '20261223', '场', '2', '活动费', '演艺');
insert into jxs_xzcxmtnr (zyh, bh, mtmc, xczt, ksrq, jsrq, zxsj, xh, bmsd, gg, sc, klj, zk, sj, fylx, gglx)
values
  ('2026120001', 1, '萧山日报', '巡展预告', '20261220', '20261221', '两期', '远澜S5', 'B叠', '四分之一版', '2',
   3000, 100, 3000, '广告费', '报纸');

insert into jxs_encxml (zyh, jxszyh, jxsh, jxsjc, xsgsdm, fxc, swdb, tjr, tjrq, jxszhxgsj, hjfy, tgbxjhj, sbhjfy,
                        zt, shzt, zt2, qhfzr, hdzt, hdksrq, hdjsrq, hddd, shr1, shrq1, shyj1, url)
values
  ('2026120001', '10000CG26120001', '100001', '远澜示范店', 'X01', '华东大区', '杭州办事处', '管理员', '20261204',
   '20261204090000', 15000, null, null, '1', null, null, '李娜', '十二月报纸广告', '20261215', '20261231',
   '杭州', null, null, null, 'CG20261204090000.doc'),
  ('2026120002', '10000CG26120002', '100001', '远澜示范店', 'X01', '华东大区', '杭州办事处', '管理员', '20261202',
   '20261202090000', 20000, 18000, null, '3', '1', null, '李娜', '电台广告', '20261210', '20261231', '杭州',
   '孙强', '20261203', '同意。', null),
  ('2026120003', '10000CG26120003', '100001', '远澜示范店', 'X01', '华东大区', '杭州办事处', '管理员', '20261201',
   '20261201090000', 8000, 8000, null, '5', '2', '6', '王芳', '网络广告', '20261201', '20261210', '网络',
   '孙强', '20261201', '同意。', null),
  ('2026120004', '10000CG26120004', '100001', '远澜示范店', 'X01', '华东大区', '杭州办事处', '管理员', '20261201',
   '20261201080000', 6000, 6000, 5800, '8', '1', null, '王芳', '户外广告', '20261201', '20261205', '文三路',
   '孙强', '20261201', '同意。', null);
insert into jxs_encxmtnr (zyh, bh, mtmc, xczt, ksrq, jsrq, zxsj, xh, bmsd, gg, sc, klj, zk, sj, fylx, gglx)
values
  ('2026120001', 1, '都市快报', '十二月促销', '20261215', '20261231', '每周五', '远澜S5', 'A叠', '半版', '4',
   15000, 100, 15000, '广告费', '报纸');

insert into jxs_zxcxml (zyh, jxszyh, jxsh, jxsjc, xsgsdm, fxc, swdb, tjr, tjrq, jxszhxgsj, xmfy, mtfy, hjfy,
                        tgbxjhj, sbhjfy, zt, shzt, qhfzr, hdzt, hdksrq, hdjsrq, hddd, shr1, shrq1, shyj1,
                        shr2, shrq2, shyj2)
values
  ('2026120001', '10000ZX26120001', '100001', '远澜示范店', 'X01', '华东大区', '杭州办事处', '管理员', '20261203',
   '20261203090000', 2000, 1000, 3000, null, null, '1', null, '李娜', '终端店头布置', '20261218', '20261225',
   '展厅', null, null, null, null, null, null),
  ('2026120002', '10000ZX26120002', '100001', '远澜示范店', 'X01', '华东大区', '杭州办事处', '管理员', '20261202',
   '20261202090000', 3000, 2000, 5000, null, null, '2', '2', '李娜', '社区专项推广', '20261219', '20261226',
   '社区', '陈刚', '20261203', '同意。', '刘洋', '20261204', '请补充方案。'),
  ('2026120003', '10000ZX26120003', '100001', '远澜示范店', 'X01', '华东大区', '杭州办事处', '管理员', '20261201',
   '20261201090000', 4000, 2000, 6000, 5500, null, '6', '1', '王芳', '商场专项推广', '20261205', '20261212',
   '商场', '陈刚', '20261201', '同意。', '刘洋', '20261202', '同意。'),
  ('2026120004', '10000ZX26120004', '100001', '远澜示范店', 'X01', '华东大区', '杭州办事处', '管理员', '20261201',
   '20261201080000', 1000, 1000, 2000, 2000, 2000, 'D', '1', '王芳', '车展专项推广', '20261201', '20261203',
   '车展', '陈刚', '20261201', '同意。', null, null, null);
insert into jxs_zxcxxmnr (zyh, bh, xmmc, ms, klj, zk, fy, ksrq, jsrq, gg, ggs, fylx, gglx)
values
  ('2026120001', 1, '店头物料', '吊旗与展架', 2000, 100, 2000, '20261218', '20261225', '套', '10', '活动费', '物料');

insert into jxs_kycxml (zyh, jxszyh, jxsh, jxsjc, xsgsdm, fxc, swdb, tjr, tjrq, jxszhxgsj, xmfy, mtfy, hjfy,
                        tgbxjhj, sbhjfy, zt, shzt, qhfzr, hdzt, hdksrq, hdjsrq, hddd, shr1, shrq1, shyj1,
                        hxcl1, hxcl7, hxmemo)
values
  ('2026120001', '10000KY26120001', '100001', '远澜示范店', 'X01', '华东大区', '杭州办事处', '管理员', '20261205',
   '20261205090000', 10000, 5000, 15000, null, null, '1', null, '李娜', '萧山二级网点开业', '20261226',
   '20261227', '萧山区', null, null, null, null, null, null),
  ('2026120002', '10000KY26120002', '100001', '远澜示范店', 'X01', '华东大区', '杭州办事处', '管理员', '20261202',
   '20261202090000', 8000, 4000, 12000, 11000, null, '5', '1', '李娜', '余杭二级网点开业', '20261212',
   '20261213', '余杭区', '陈刚', '20261203', '同意。', null, null, null),
  ('2026120003', '10000KY26120003', '100001', '远澜示范店', 'X01', '华东大区', '杭州办事处', '管理员', '20261201',
   '20261201090000', 6000, 3000, 9000, 9000, null, 'B', '1', '王芳', '滨江二级网点开业', '20261203',
   '20261204', '滨江区', '陈刚', '20261201', '同意。', 2, 12, '照片十二份。'),
  ('2026120004', '10000KY26120004', '100001', '远澜示范店', 'X01', '华东大区', '杭州办事处', '管理员', '20261201',
   '20261201080000', 5000, 3000, 8000, 8000, 7600, 'C', '1', '王芳', '富阳二级网点开业', '20261201',
   '20261202', '富阳区', '陈刚', '20261201', '同意。', 1, 8, null);

insert into jxs_yccxml (zyh, jxszyh, jxsh, jxsjc, xsgsdm, fxc, swdb, tjr, tjrq, jxszhxgsj, hjfy, tgbxjhj, sbhjfy,
                        zt, shzt, zt2, qhfzr, fwzjc, xsxz, hdzt, hdksrq, hdjsrq, hddd, shr1, shrq1, shyj1)
values
  ('2026120001', 'wx', '100001', '远澜示范店', 'X01', '华东大区', '杭州办事处', '管理员', '20261206',
   '20261206090000', 75, null, null, '1', null, null, '李娜', '远澜示范店服务站',
   '上月提车 辆，本月提车 辆，本年度累计提车 辆，上月终端 辆，本月终端 辆，本年度累计终端 辆.', '服务快车下乡',
   '20261221', '20261222', '临安区', null, null, null),
  ('2026120002', 'wx', '100001', '远澜示范店', 'X01', '华东大区', '杭州办事处', '管理员', '20261202',
   '20261202090000', 120, 110, null, '6', '1', null, '李娜', '远澜示范店服务站',
   '上月提车 辆，本月提车 辆，本年度累计提车 辆，上月终端 辆，本月终端 辆，本年度累计终端 辆.', '服务快车进社区',
   '20261208', '20261209', '桐庐县', '孙强', '20261203', '同意。'),
  ('2026120003', 'wx', '100001', '远澜示范店', 'X01', '华东大区', '杭州办事处', '管理员', '20261201',
   '20261201090000', 90, 90, null, '7', '1', null, '王芳', '远澜示范店服务站',
   '上月提车 辆，本月提车 辆，本年度累计提车 辆，上月终端 辆，本月终端 辆，本年度累计终端 辆.', '服务快车进厂区',
   '20261203', '20261204', '建德市', '孙强', '20261201', '同意。');
insert into jxs_yccxxmnr (zyh, bh, xczt, cfdd, dddd, gls, cls, dczcfy, zfy)
values
  ('2026120001', 1, '下乡服务', '杭州', '临安', 10, 2, 3, 60),
  ('2026120001', 2, '下乡服务', '临安', '昌化', 5, 1, 3, 15);
insert into jxs_yccxmtnr (zyh, bh, cfsj, cfdd, ddsj, dddd, fwzjc, lxr, lxdh, cls)
values
  ('2026120001', 1, '2026/12/21/08', '杭州', '2026/12/21/10', '临安', '临安汽修厂', '周师傅', '13600000001', 2);

-- Advertising categories of every dealer and of this one: cost type, advertising type, name.
insert into b_gglb (jxsh, fylx, ms, ggmc)
values
  ('', '广告费用', '报纸', '钱江晚报'),
  ('', '广告费用', '报纸', '都市快报'),
  ('', '广告费用', '电台', '交通电台'),
  ('', '活动费用', '场地', '广场场地'),
  ('', '活动费用', '礼品', '购车礼包'),
  ('', '物料费用', '物料', '展架'),
  ('100001', '广告费用', '网络', '本地门户网站');

-- The advertising budget list in the marketing group of the business tree.
insert into xtgn_jxs (gndm, gnmc, memo, sfcd, gnpy, qxdm)
select 'B0609', '广告预算', null, '1', 'GGYS', 'B0609'
where not exists (select 1 from xtgn_jxs where gnpy = 'GGYS');

-- Advertising budgets of two years, costs of November and December, the advertisement types,
-- categories and suppliers.
insert into ggys (nf, jxsh, fgsh, gglx, bm, je, czymc, rq, memo)
values
  ('2026', '100001', '', '广告费', '销售', 360000, '管理员', '20260105', '全年媒体投放'),
  ('2027', '100001', '', '宣传费', '服务', 80000, '管理员', '20261215', '售后宣传');
insert into ggcb (jxsh, fgsh, zyh, jxsjc, fgsjc, rq, cx, xh, gglx, ggfy, czymc, memo)
values
  ('100001', '', '2026110001', '远澜示范店', '', '20261115', '远澜S5', '远澜S5 1.5T 舒适型', '报纸', 12000, '管理员', '晚报半版'),
  ('100001', '', '2026120001', '远澜示范店', '', '20261203', '远澜S5', '远澜S5 1.5T 舒适型', '报纸', 8000, '管理员', '快报'),
  ('100001', '', '2026120002', '远澜示范店', '', '20261210', '远澜E3', '远澜E3 标准版', '电视', 20000, '管理员', '本地台');
insert into b_gglx (gglx)
select '报纸' where not exists (select 1 from b_gglx where gglx = '报纸');
insert into b_gglx (gglx)
select '电视' where not exists (select 1 from b_gglx where gglx = '电视');
insert into b_gglx (gglx)
select '网络' where not exists (select 1 from b_gglx where gglx = '网络');
insert into b_ggfl (jxsh, ggfl, gglx)
values ('', '平面媒体', '报纸'), ('', '电子媒体', '电视'), ('', '电子媒体', '网络');
insert into b_gggys (jxsh, xmfl, gys)
values ('', '媒体', '钱江晚报社'), ('', '搭建', '杭州展览服务有限公司'), ('100001', '礼品', '西湖礼品公司');
