-- Demo installation, part 6b: decoration and accessories of dealer "100001".
--   the catalogue: common rows (every dealer) and the dealer's own, with gift packages of the dealer
--   itself; the parts stock of the dealer's service station "100001"; decoration lines of the
--   delivered contract 2612000001 from the own store, the accessory
--   centre and a gift; the centre's products, kits and sales with the sales recorded against that
--   contract; invoice change requests; the accessories fitted to stock vehicle LYLE3CA26TK000201.

insert into b_zscl (jxsh, fgsh, zsdm, lb, mc, dj, xsj, zdxsj, dw, gg, gss, gysmc, clss, memo) values
  ('', '', 'TY-MAT-01', '通用', '全包围脚垫', 120, 300, 260, '套', '标准', 0.5, '远澜配件', '本店', ''),
  ('', '', 'TY-EXT-01', '通用', '灭火器', 40, 80, 80, '个', '1kg', 0, '远澜配件', '本店', ''),
  ('100001', '', 'ZH-FILM-01', '远澜S5', '前挡太阳膜', 800, 1800, 1500, '套', 'S5 前挡', 2, '晶膜科技', '本店', ''),
  ('100001', '', 'ZH-FILM-02', '远澜E3', '全车太阳膜', 1200, 2600, 2200, '套', 'E3 全车', 3, '晶膜科技', '本店', ''),
  ('100001', '', 'ZH-ALRM-01', '远澜S5', '防盗报警器', 260, 680, 600, '套', 'A6', 1.5, '安驰电子', '本店', ''),
  ('100001', '', 'ZH-DVR-01', '远澜S5', '行车记录仪', 380, 980, 880, '台', '双镜头', 1, '安驰电子', '中心', ''),
  ('100001', '10000101', 'ZH-CUSH-01', '远澜S5', '头枕靠垫', 60, 180, 150, '套', '真皮', 0, '远澜配件', '本店', '城西展厅'),
  ('100001', '', 'YC-RACK-01', '远澜S5', '原厂行李架', 900, 1600, 1500, '套', 'S5 原厂', 1, '远澜汽车', '原厂', '');

insert into t_jplb (jxsh, fgsh, lbbh, lbmc, cx, lbje) values
  ('100001', '', 'LB001', '新车精品礼包', '远澜S5', 1800),
  ('100001', '', 'LB002', '安全礼包', '远澜S5', 680);

insert into t_jplbmx (jxsh, fgsh, lbbh, zsdm, mc, dj, sl, zkj, xsj, lb, memo, gss, zslb, gg, gysmc, zdxsj, clss) values
  ('100001', '', 'LB001', 'ZH-FILM-01', '前挡太阳膜', 800, 1, 1800, 1800, '购买', '', 2, '远澜S5', 'S5 前挡', '晶膜科技', 1500, '本店'),
  ('100001', '', 'LB001', 'TY-MAT-01', '全包围脚垫', 120, 1, 300, 300, '赠送', '', 0.5, '通用', '标准', '远澜配件', 260, '本店'),
  ('100001', '', 'LB002', 'ZH-ALRM-01', '防盗报警器', 260, 1, 680, 680, '购买', '', 1.5, '远澜S5', 'A6', '安驰电子', 600, '本店'),
  ('100001', '', 'LB002', 'TY-EXT-01', '灭火器', 40, 1, 80, 80, '赠送', '', 0, '通用', '1kg', '远澜配件', 80, '本店');

-- The parts stock of the dealer's service station, in the after-sales store.
insert into DM_PJ_DL (fwzh, pjdl_mc) values
  ('100001', '装潢精品'), ('100001', '促销用品'), ('100001', '礼品'), ('100001', '机修配件');

insert into t_pj_kc (fwzh, fc, cldl, clh, clmc, XH, sycx, sl, ckj, dwxsj, AZGS, zjycgrj, grpjj, zjghdw, hwh, CLZBM,
                     TH, ABC, BYYYSL, cbdx, cbgx, CYBZ, BWXBZ, zjrkrq, zjckrq, dw) values
  ('100001', '', '装潢精品', 'ZP-1001-A', '真皮方向盘套', '黑色', '远澜S5', 12, 260, 300, 0.5, 95, 100, '安驰电子', 'A-01', 'ZB01', 'T1001', 'A', 3, 5, 30, 1, 0, '20261201', '20261215', '个'),
  ('100001', '', '装潢精品', 'ZP-1002-B', '香水座', '银色', '', 0, 120, 150, 0, 40, 45, '远澜配件', 'A-02', 'ZB02', 'T1002', 'B', 1, 2, 20, 0, 0, '20261110', '20261205', '个'),
  ('100001', '', '促销用品', 'CX2001', '车载吸尘器', '12V', '远澜E3', 6, 180, 220, 0, 70, 75, '远澜配件', 'B-01', 'ZB03', 'T2001', 'B', 2, 2, 10, 1, 0, '20261203', '20261212', '台'),
  ('100001', '', '礼品', 'LP-3001', '雨伞', '折叠', '', 40, 30, 35, 0, 12, 12, '远澜配件', 'C-01', 'ZB04', 'T3001', 'C', 8, 10, 60, 0, 1, '20261120', '20261216', '把'),
  ('100001', '', '机修配件', 'JX-4001', '机油滤清器', 'S5', '远澜S5', 50, 60, 70, 0.2, 20, 22, '远澜汽车', 'D-01', 'ZB05', 'T4001', 'A', 20, 20, 100, 1, 0, '20261201', '20261217', '个');

-- The accessory centre's products, kits and sales (stand-ins of the centre's views).
insert into V_ProductDocument_TryStation ("站别ID", "站名", "商品编号", "商品名称", "条形码", "品牌", "规格", "是否作业",
                                          "是否大件", "是否参与积分", "是否有效", "商品类型", "商品别名", "成本价",
                                          "销售价", "销售价_含税") values
  ('100001', '远澜示范店', 'JP-C001', '行车记录仪', '6900000000011', '安驰', '双镜头', '是', '否', '是', '是', 1, '记录仪', 600, 846.15, 990),
  ('100001', '远澜示范店', 'JP-C002', '车载冰箱', '6900000000028', '冰洋', '8L', '否', '是', '是', '是', 2, '冰箱', 520, 769.23, 900),
  ('通用', '', 'JP-G001', '车载香氛', '6900000000035', '香舍', '50ml', '否', '否', '否', '是', 3, '香氛', 45, 85.47, 100);

insert into V_ProductKit_TryStation ("站别ID", "套件名称") values ('100001', '精品中心礼包'), ('通用', '中心通用套件');

insert into V_BoutiqueSales ("销售类型", "销售类别", "销售单号", "销售时间", "商品编号", "商品名称", "销售数量", "成本价",
                             "销售价", "销售金额合计", "车架号", "客户名称", "结算日期", "对账单号", "是否出库", "客源") values
  ('新车', '新车直接购买', 'XS2612001', '2026-12-05 10:20:00', 'JP-C001', '行车记录仪', 1, 600, 990, 990,
   'LYLS5CA26TK000101', '吴女士', '2026-12-06 09:00:00', 'DZ2612-01', '是', '远澜示范'),
  ('新车', '新车赠送', 'XS2612001', '2026-12-05 10:20:00', 'JP-G001', '车载香氛', 1, 45, 100, 100,
   'LYLS5CA26TK000101', '吴女士', '2026-12-06 09:00:00', 'DZ2612-01', '是', '远澜示范'),
  ('新车', '新车直接购买', 'XS2612002', '2026-12-13 15:00:00', 'JP-C002', '车载冰箱', 1, 520, 900, 900,
   'LYLS5CA26TK000102', '郑先生', '2026-12-14 09:00:00', 'DZ2612-02', '否', '远澜示范'),
  ('维修', '维修销售', 'XS2612003', '2026-12-14 11:00:00', 'JP-G001', '车载香氛', 2, 45, 100, 200,
   'LYLS5CA26TK000102', '郑先生', '2026-12-15 09:00:00', '', '是', '远澜示范');

-- The delivered contract's decoration: the own store, the centre and a gift.
insert into xszs (jxsh, fgsh, htbh, dph, zsdm, mc, lb, zslb, gg, xsj, zkj, dj, zdxsj, gss, sl, gysmc, clss, memo) values
  ('100001', '', '2612000001', 'LYLS5CA26TK000101', 'ZH-FILM-01', '前挡太阳膜', '购买', '远澜S5', 'S5 前挡', 1800, 1500, 800, 1500, 2, 1, '晶膜科技', '本店', ''),
  ('100001', '', '2612000001', 'LYLS5CA26TK000101', 'JP-C001', '行车记录仪', '购买', '1', '双镜头', 990, 990, 600, 846.15, 0, 1, '安驰', '中心', ''),
  ('100001', '', '2612000001', 'LYLS5CA26TK000101', 'TY-MAT-01', '全包围脚垫', '赠送', '通用', '标准', 300, 300, 120, 260, 0.5, 1, '远澜配件', '本店', ''),
  ('100001', '', '2612000001', 'LYLS5CA26TK000101', 'YC-RACK-01', '原厂行李架', '购买', '远澜S5', 'S5 原厂', 1600, 1600, 900, 1500, 1, 1, '远澜汽车', '原厂', '');

update xsht set zsf = 4090, zszsf = 600, zsfhj = 4090, zsfhjcb = 2420, zsfhjcj = 244.85, gss = 3.5
where htbh = '2612000001' and jxsh = '100001';

-- The centre's sales recorded against that contract: one approved, one not.
insert into xshtzh (xsdh, htbh, zsdm, dph, jxsh, mc, dj, sl, zkj, xsj, fgsh, lb, zslb, memo, gss, zdxsj, gg, gysmc, clss,
                    xssj, jssj, dzdh, sfck, zt, shr, shsj) values
  ('XS2612001', '2612000001', 'JP-C001', 'LYLS5CA26TK000101', '100001', '行车记录仪', 600, 1, 990, 990, '', '购买',
   '新车直接购买', '', 0, 0, '', '', '中心', '20261205102000', '20261206090000', '', '是', '2', '管理员', '20261206100000'),
  ('XS2612001', '2612000001', 'JP-G001', 'LYLS5CA26TK000101', '100001', '车载香氛', 45, 1, 100, 100, '', '赠送',
   '新车赠送', '', 0, 0, '', '', '中心', '20261205102000', '20261206090000', '', '是', '1', '', '');

-- Invoice change requests of the delivered contract.
insert into fpxg (jxsh, htbh, bh, yhmc, dph, cx, xh, clys, kprq, fplx, kpmc, kpje, fph, kprq_new, fplx_new, kpmc_new,
                  kpje_new, fph_new, czymc, rq, zt, shr, shrq, memo) values
  ('100001', '2612000001', 1, '吴女士', 'LYLS5CA26TK000101', '远澜S5', 'S5 1.5T 自动豪华型', '珍珠白', '20261208', '普通',
   '吴女士', 136800, '26120801', '20261209', '增值税', '杭州吴氏商贸有限公司', 136800, '26120901', '李娜', '20261209', '2',
   '管理员', '20261210', '开票名称改为公司'),
  ('100001', '2612000001', 2, '吴女士', 'LYLS5CA26TK000101', '远澜S5', 'S5 1.5T 自动豪华型', '珍珠白', '20261209', '增值税',
   '杭州吴氏商贸有限公司', 136800, '26120901', '20261216', '增值税', '杭州吴氏商贸有限公司', 136500, '26121601', '李娜',
   '20261216', '1', '', '', '开票金额更正');

-- Accessories fitted to a stock vehicle.
insert into kcclzs (dph, zsdm, jxsh, fgsh, mc, gg, dj, sl, zkj, xsj, gss, zdxsj, lb, zslb, gysmc, memo, clss) values
  ('LYLE3CA26TK000201', 'ZH-FILM-02', '100001', '', '全车太阳膜', 'E3 全车', 1200, 1, 2600, 2600, 3, 2200, '购买', '远澜E3',
   '晶膜科技', '到店即装', '本店'),
  ('LYLE3CA26TK000201', 'TY-MAT-01', '100001', '', '全包围脚垫', '标准', 120, 1, 300, 300, 0.5, 260, '赠送', '通用',
   '远澜配件', '', '本店');
