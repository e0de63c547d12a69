-- Demo rows of the dealer's exchange with the manufacturer and with the people who run the system:
-- the boards, rectification notices, staff change applications, on-site evaluations, fund plans and
-- the attendance sheets.

-- The question and suggestion boards show every dealer's rows.
insert into zxjd_jxs (jxsh, jxsmc, fgsh, czymc, wt, twsj, zt, jd, jdr, jdsj, memo)
values
  ('100001', '远澜汽车', '', '管理员', '合同打印时怎样去掉空白页？', '20261202', '1',
   '在打印中心选择“紧凑”版式即可。', '技术支持', '20261203', null),
  ('100001', '远澜汽车', '', '管理员', '库存车辆能否按库位导出？', '20261209', '0', null, null, null, null),
  ('100002', '东岳汽车', '', '王五', '来店客流的统计口径是什么？', '20261211', '0', null, null, null, null);

insert into xtgj_jxs (jxsh, jxsmc, fgsh, czy, xqlx, gnmk, gjnr, tjsj, zt, fzr, wcsj, xgsm)
values
  ('100001', '远澜汽车', '', '管理员', '新增', '潜在客户', '潜客列表增加按意向车型统计。', '20261204', '1',
   '产品组', '20261210', '已在 1.14 版本加入。'),
  ('100001', '远澜汽车', '', '管理员', '修改', '销售合同', '合同打印预览默认放大到页宽。', '20261214', '0',
   null, null, null);

insert into sjsm_jxs (bbh, sj, nr, memo)
values
  ('1.14.0809.01', '20260809', '资金计划增加车辆入库明细；排班考勤按月显示星期。', null),
  ('1.14.0503.01', '20260503', '整改通知可上传整改后照片。', null);

-- A rectification notice of the dealer with two items (the first accepted).
insert into jxszgml (jxsh, zyh, qy, lx, zgtzsj, dwmc, wddz, dwxz, sjdwmc, fedjsdj, zgxmsl, memo, zt, tzr)
values
  ('100001', 'FED2612001', '华东区', '1', '20261205', '远澜汽车', '杭州市西湖区文三路 88 号', '1', '远澜集团',
   'A级', '2', '展厅及洽谈区整改', '1', '网络发展科'),
  ('100001', 'FED2611001', '华东区', '2', '20261110', '远澜汽车', '杭州市西湖区文三路 88 号', '1', '远澜集团',
   'A级', '1', '维修车间标识', '4', '网络发展科');
insert into jxszgnr (zyh, zgx, zgcs, zgqx, memo1, sfzg)
values
  ('FED2612001', '展厅地面', '更换破损地砖', '20261220', '靠近入口处', '1'),
  ('FED2612001', '洽谈桌椅', '统一更换为品牌标准桌椅', '20261231', null, '2'),
  ('FED2611001', '车间标识', '按标准更新标识牌', '20261130', null, '1');

-- Staff change applications: one drafted (editable), one agreed.
insert into zysqd (fwzh, sqrq, sqsj, xz, zw, sgrmc, jhsgrq, xb, csrq, whcd, sj, czymc, zt)
values ('100001', '20261208', '093000', '新增', '服务顾问', '周强', '20261215', '男', '19960412', '大专',
        '13800000021', '管理员', '1');
insert into zysqd (fwzh, sqrq, sqsj, xz, zw, lgrmc, jhlgrq, zgsj, czymc, zt, shrq1, shrmc1, shsm1)
values ('100001', '20261203', '140500', '离职', '备件业务员', '孙磊', '20261231', '三年', '管理员', '2',
        '20261205', '区域经理', '同意');

-- On-site evaluations of the dealer with their items.
insert into xcglkhml (fwzh, bh, fwzjc, nf, jd, rq, kprq, kpysx, swdb, fwjlmc, zt, shrq, shrmc, memo, zf)
values
  ('100001', 1, '远澜汽车', '2026', '04', '20261206', '20261205', '服务经理', '华东一区', '陈经理', '2',
   '20261208', '王审核', '展厅整洁，车间需加强', 86.5),
  ('100001', 2, '远澜汽车', '2026', '04', '20261214', '20261213', '中心主任', '华东一区', '陈经理', '1',
   null, null, null, 92);
insert into xcglkhnr (fwzh, bh, xmbh, qy, xmmc, pjbz, pfbz, df, gsyq, zrrmc, yqwcrq, wcqkfh)
values
  ('100001', 1, '001', '展厅', '展车摆放', '展车清洁、摆放整齐', 10, 9, '保持', '李娜', '20261220', null),
  ('100001', 1, '002', '车间', '工位标识', '工位标识清晰', 10, 7.5, '补齐缺失标识
并拍照存档', '刘洋', '20261225', null),
  ('100001', 2, '001', '展厅', '展车摆放', '展车清洁、摆放整齐', 10, 10, null, '李娜', null, null);

-- Fund plans of December, the first one booked against the first receipt of the month.
insert into zjjh (yf, jxsh, bh, cx, xh, ys, qckccb, qcrq, cgcb, cgsl, cgje, cgrq, xscb, xssl, xsje, xsrq, qmkccb,
                  czy, rq, memo, zt)
values
  ('202612', '100001', 1, '远澜S5', '标准版', '', 1200000, '20261201', 98000, 4, 392000, '20261205', 96000, 5, 510000,
   '20261231', 1100000, '管理员', '20261201', '年底备货', '1'),
  ('202612', '100001', 2, '远澜S7', '旗舰版', '', 800000, '20261201', 156000, 2, 312000, '20261214', 150000, 2, 330000,
   '20261231', 780000, '管理员', '20261202', null, '2');
update jxsrkml set zjjhlsh = (select lsh from zjjh where jxsh = '100001' and yf = '202612' and bh = 1 and xh = '标准版')
where jxsh = '100001' and zyh = '2026120001';

-- The attendance sheet and shift schedule of December.
insert into cqjl (jxsh, fgsh, rq, bm, zydm, zymc, r01, r02, r03, r04, r05, lb)
values
  ('100001', '', '202612', '销售部', '800001', '张伟', '★', '◆', '', '⊙', '', null),
  ('100001', '', '202612', '销售部', '800003', '王芳', '', '', '╳', '', '☆', null),
  ('100001', '', '202612', '销售部', '800001', '张伟', '★', '★', '▲', '▼', '╳', '排班');
