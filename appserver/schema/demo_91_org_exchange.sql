-- What the manufacturer has sent the demo dealer and what the dealer keeps for it: notices with
-- their receipts, letters, training applications and notices, published files, tasks and fund
-- plans (the forms of 通知公告, 函件信息, 培训申请, 培训通知, 文件下载, 项目管理 and 资金计划).

insert into b_tzlb (ms) select '全部' where not exists (select 1 from b_tzlb where ms = '全部');
insert into b_tzlb (ms) select '销售' where not exists (select 1 from b_tzlb where ms = '销售');
insert into b_tzlb (ms) select '市场' where not exists (select 1 from b_tzlb where ms = '市场');
insert into b_tzlb (ms) select '培训' where not exists (select 1 from b_tzlb where ms = '培训');

-- Two notices addressed to the dealer, one not yet received; a withdrawn one never shows.
insert into tzggml (bh, bm, bt, rq, lb, czymc, zt, lxr, lxdh, url, url1, url2, url3, url4, ydzwdm, ydzwmc, fl, tzbh)
values
  ('TZ00000001', '销售部', '2027款远澜S5上市及价格政策通知', '20261215', '政策', '厂家销售部', '1', '周经理',
   '0571-86000001', '/notice/2027s5.pdf', '/notice/2027s5-price.xls', '', '', '', '01', '总经理', '销售', 'XS-2026-118'),
  ('TZ00000002', '市场部', '年末促销活动物料发放安排', '20261208', '通知', '厂家市场部', '1', '吴主管',
   '0571-86000002', '', '/notice/promotion.doc', '', '', '', '', '全体', '市场', 'SC-2026-045'),
  ('TZ00000003', '销售部', '已撤回的旧通知', '20261202', '通知', '厂家销售部', '0', '', '', '/notice/old.pdf', '',
   '', '', '', '', '', '销售', 'XS-2026-101');
insert into tzggnr (bh, fwzh, hzsj, ckrdm, ckrmc, hzzt)
values
  ('TZ00000001', '100001', null, null, null, '0'),
  ('TZ00000002', '100001', '20261209093015', '000001', '管理员', '1'),
  ('TZ00000003', '100001', null, null, null, '0');

-- Departments a letter goes to; a dispatched letter and a received one.
insert into bm (bmmc, bmdm) select '销售部', '01' where not exists (select 1 from bm where bmmc = '销售部');
insert into bm (bmmc, bmdm) select '市场部', '02' where not exists (select 1 from bm where bmmc = '市场部');
insert into bm (bmmc, bmdm) select '财务部', '03' where not exists (select 1 from bm where bmmc = '财务部');
insert into hjxx (fwzh, sqdh, fyrq, fyfs, ydh, js, lb, fysm, jbr, yjddrq, jsbm, sdrq, sjr, zt, czydm, czymc, yssm, memo, url)
values
  ('100001', '2026120001', '20261210', '特快', 'SF1234567890', 1, '发票', '11月返利发票', '管理员', '20261212', '财务部',
   null, null, '1', '000001', '管理员', null, null, null),
  ('100001', '2026120002', '20261203', '空运', 'EMS0099887766', 2, '包裹', '促销物料回寄', '管理员', '20261206', '市场部',
   '20261206', '吴主管', '2', '000001', '管理员', '已收到，完好', null, null);

-- A training application of the day and an approved one.
insert into pxsqd (fwzh, bh, rq, yf, xm, xb, csrq, whcd, zw, pxxm, czydm, czymc, zt, memo, shr, shyj, shrq)
values
  ('100001', 1, '20261210', '202612', '王芳', '女', '19950910', '大专', '销售顾问', '销售顾问 业务接待管理', '000001',
   '管理员', '2', null, '培训部', '同意参加', '20261211'),
  ('100001', 2, '20261218', '202612', '张伟', '男', '19920315', '本科', '销售顾问', '销售顾问 业务接待管理', '000001',
   '管理员', '1', null, null, null, null);

-- A training notice whose receipt still holds the manufacturer's empty row, and one already held.
insert into pxywml (bh, tzbh, rq, bxbh, tzbt, bm, lxr, lxdh, tznr, tzrdm, tzrmc, zt, url, bxlb, pxdd, cxrq1, cxrq2, fwzs,
                    qc, pxcs, qddd, qdsj, yqrs, sdrs, qjrs, wfkrs, zsfy, pxfy)
values
  ('PX00000001', 'PX-2026-12', '20261212', 'XSGW-2026-04', '销售顾问业务接待培训', '培训部', '郑老师', '0571-86000010',
   '接待流程、需求分析与试驾', '900001', '培训部', '1', '/training/xsgw.pdf', '销售', '杭州培训中心', '20261228',
   '20261230', 0, '第四期', '杭州', '培训中心大厅', '20261228083000', 30, 0, 0, 30, 200, 800),
  ('PX00000002', 'PX-2026-11', '20261203', 'XSJL-2026-02', '销售经理经营管理培训', '培训部', '郑老师', '0571-86000010',
   '经营分析与团队管理', '900001', '培训部', '2', '', '管理', '上海', '20261207', '20261208', 0, '第二期', '上海',
   '酒店大堂', '20261207083000', 20, 18, 1, 1, 300, 1200);
insert into pxywnr (fwzh, bh, xh, hzrq, xm, hzzt)
values ('100001', 'PX00000001', 1, null, null, '0');
insert into pxywnr (fwzh, bh, xh, hzrq, xm, xb, whcd, zw, czydm, czymc, hzzt, bdbz, cj, fs, sftg)
values ('100001', 'PX00000002', 1, '20261204', '李娜', '女', '本科', '销售经理', '000001', '管理员', '1', '是', '86', 86, '是');

-- Files the manufacturer publishes for every dealer.
insert into wjxz (bh, fl, xmmc, fbr, fbbm, rq, url, memo)
values
  ('WJ00000001', 'XS', '2027款产品手册', '厂家', '销售部', '20261201', '/files/manual2027.pdf', '新车型参数与配置'),
  ('WJ00000002', 'XS', '展厅陈列标准', '厂家', '销售部', '20261115', '/files/showroom.pdf', null),
  ('WJ00000003', 'SC', '年末促销海报', '厂家', '市场部', '20261205', '', '电子版随后发布');

-- Tasks given to the dealer this month: an open one and an audited one.
insert into xmgl (fwzh, bh, swdb, fwdb, rwyq, yqwcrq, zdrmc, zdbm, rq, zt, cljg, clrmc, clrq, lb, czwj, shrmc, shrq, shsm,
                  memo, fbbm, fbrmc)
values
  ('100001', 'XM00000001', '杭州代表处', '陈代表', '12月底前完成展车更换并上传照片', '20261231', '管理员', '销售部',
   '20261205', '1', null, null, null, '展厅', '展厅陈列标准', null, null, null, null, '销售部', '厂家销售部'),
  ('100001', 'XM00000002', '杭州代表处', '陈代表', '上报11月库存盘点结果', '20261210', '管理员', '销售部', '20261201',
   '3', '已盘点并上报', '管理员', '20261208', '库存', null, '陈代表', '20261209', '数据无误', null, '销售部', '厂家销售部');

-- A fund plan of the month, not audited yet.
insert into zjjh (yf, jxsh, bh, cx, xh, ys, qckccb, qcrq, cgcb, cgsl, cgje, cgrq, xscb, xssl, xsje, xsrq, qmkccb, czy, rq,
                  memo, zt)
values ('202612', '100001', 1, '远澜S5', 'S5 1.5T 自动豪华型', '珍珠白', 1260000, '20261201', 126000, 5, 630000, '20261205',
        139800, 6, 838800, '20261225', 1134000, '管理员', '20261201', null, '1');
