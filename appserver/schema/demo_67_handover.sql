-- Demo installation, part 6d: the contracts of November between confirmation and delivery, on
-- stock vehicles of their own, so that the delivery desk has work to show:
--   2611000001  已开票 (2), pre-received (cwzt 2): 冯先生, bank loan (按揭) not yet confirmed, no plates,
--               LYLS5CA26TK000105 waiting for its PDI in 出库处理
--   2611000002  已检查 (3), pre-received in full: 褚女士, cash, LYLE3CA26TK000205 ready to hand over
-- with a customer's return of the archived vehicle of 何先生, reviewed and waiting for its approval,
-- and the dealer settings the print and decoration forms read: the dealer's bank account (the seller's
-- lines of the sales contract) and decoration out of the parts stock ("ZHCL", which shows 查看装潢
-- in the contract list). The dealer's after-sales station number stays blank, as the parts stock and
-- the memberships of the station are kept under it.

update jxsk set khyh = '中国工商银行杭州西湖支行', zh = '1202020109900012345' where jxsh = '100001';

insert into jxs_cssz (jxsh, fgsh, bh, mc, memo)
values ('100001', '', 'ZHCL', '1', '装潢材料从售后配件库存出库(1:是0:否)');

-- The two vehicles stand in the dealer's stock from the system the dealer used before (no receiving
-- note of this system), each reserved by its contract.
insert into jxs_clkc (jxsh, fgsh, ysrksj, scrq, jj, zt, cx, ys, kw, ysr, dph, wlh, xh, fdjh, bsxh, hgzh, bz, pzlx,
                      ns, yjxsh, ghdw, fklx, zdxsj, xsjlj, wddbj, ck, ysfs, xsj, xsy, yhmc, qyrq, sfxyc, pp)
values
  ('100001', '', '20261029093000', '20261010', 125000, '1', '远澜S5', '珍珠白', 'A-06', '陈静', 'LYLS5CA26TK000105',
   'YLS5015TAT26HHXWHT', 'S5 1.5T 自动豪华型', 'E15T26000105', 'N2600105', 'WCA26K000105', '演示数据', '豪华型',
   '黑色', '买断', '远澜汽车销售有限公司', '现款车', 132800, 134800, 131800, '总库', '公路', 139800, '张伟', '冯先生',
   '20261118', '否', '远澜'),
  ('100001', '', '20261029093000', '20261011', 82500, '1', '远澜E3', '珍珠白', 'C-02', '陈静', 'LYLE3CA26TK000205',
   'YLE3015LAT26JYXWHT', 'E3 1.5L 自动精英型', 'E15L26000205', 'N2600205', 'WCA26K000205', '演示数据', '精英型',
   '黑色', '买断', '远澜汽车销售有限公司', '现款车', 88800, 89800, 87800, '总库', '公路', 92800, '王芳', '褚女士',
   '20261120', '否', '远澜');

-- Their vehicle records, in stock ("7") until the handover marks them sold.
insert into clmxzk (jxsh, dph, zt, jxsysrq, jxsjc, wlh, cx, xh, ys, pzlx, ns, scrq, fdjh, bsxh, hgzh, kw, xsj, jj,
                    pp, fgsh, sfxyc, yjxsh, memo)
values
  ('100001', 'LYLS5CA26TK000105', '7', '20261029', '远澜示范店', 'YLS5015TAT26HHXWHT', '远澜S5', 'S5 1.5T 自动豪华型',
   '珍珠白', '豪华型', '黑色', '20261010', 'E15T26000105', 'N2600105', 'WCA26K000105', 'A-06', 139800, 125000, '远澜',
   '', '否', '买断', '演示数据'),
  ('100001', 'LYLE3CA26TK000205', '7', '20261029', '远澜示范店', 'YLE3015LAT26JYXWHT', '远澜E3', 'E3 1.5L 自动精英型',
   '珍珠白', '精英型', '黑色', '20261011', 'E15L26000205', 'N2600205', 'WCA26K000205', 'C-02', 92800, 82500, '远澜',
   '', '否', '买断', '演示数据');

insert into xsht (htbh, jxsh, fgsh, fgsjc, zt, cwzt, ywlx, gclx, xslx, xstj, rq, qyrq, qydz, qrr, qrsj, czy,
                  UpdateRQ, yhmc, dz, yb, dh, lxr, lxrdh, sfzh, gcyt, sf, cs, xq, szqy, xxly, clsyd, memo, xsy,
                  pp, cx, xh, wlh, cpms, clys, pzlx, ns, bsxh, dph, fdjh, hgzh, jj, wddbj, xsjlj, cbj, ck, yhje,
                  yhr, ygck, fkfs, sfje, dkje, dknx, bank, ylf, bxf, bxfhj, cbgs, bxfkfs, zssyx, bxyhdf, qybtdf,
                  zhbtdf, dkhbtdf, mhq, ty, tjzt, ypqrzt, flzt, ygzje, yfk, qkje, dj, jcdd, yjjcrq, kprq, kpr,
                  kpje, kpmc, fph, fplx, ysck, ysbxf, yszje, sjck, sjbxf, sjzje, tkje, sp, yhqr)
values
  ('2611000001', '100001', '', '', '2', '2', '新车销售', '现车', '直销', '其他', '20261118', '20261118',
   '本公司', '李娜', '20261118150000', '张伟', '2026-11-26 10:00:00', '冯先生', '浙江省杭州市拱墅区莫干山路50号',
   '310005', '', '冯先生', '13900000005', '330105198807070055', '家用', '浙江省', '杭州市', '拱墅区', '拱墅区',
   '展厅来店', '本地', '演示数据', '张伟', '远澜', '远澜S5', 'S5 1.5T 自动豪华型', 'YLS5015TAT26HHXWHT',
   '远澜S5 1.5T 自动豪华型 珍珠白', '珍珠白', '豪华型', '黑色', 'N2600105', 'LYLS5CA26TK000105',
   'E15T26000105', 'WCA26K000105', 125000, 131800, 134800, 126000, 139800, 2000, '张伟', 137800, '按揭',
   57800, 80000, 3, '中国工商银行', 950, 4000, 4950, '远澜示范财产保险', '代收', '否', '否', '否', '否', '否',
   '无', '无', '0', '0', '0', 142750, 142750, 0, 0, '本公司', '20261205', '20261126', '李娜', 137800, '冯先生',
   '26112601', '机动车', 137800, 4950, 142750, 137800, 4950, 142750, 0, '0', '0'),
  ('2611000002', '100001', '', '', '3', '2', '新车销售', '现车', '直销', '其他', '20261120', '20261120',
   '本公司', '李娜', '20261120110000', '王芳', '2026-11-27 09:30:00', '褚女士', '浙江省杭州市滨江区长河路5号',
   '310052', '', '褚女士', '13900000006', '330108199406060066', '家用', '浙江省', '杭州市', '滨江区', '滨江区',
   '老客户介绍', '本地', '演示数据', '王芳', '远澜', '远澜E3', 'E3 1.5L 自动精英型', 'YLE3015LAT26JYXWHT',
   '远澜E3 1.5L 自动精英型 珍珠白', '珍珠白', '精英型', '黑色', 'N2600205', 'LYLE3CA26TK000205',
   'E15L26000205', 'WCA26K000205', 82500, 87800, 89800, 83500, 92800, 1000, '李娜', 91800, '现款', 0, 0, 0, '',
   950, 2600, 3550, '远澜示范财产保险', '代收', '否', '否', '否', '否', '否', '无', '无', '0', '0', '0', 95350,
   95350, 0, 0, '本公司', '20261205', '20261127', '李娜', 91800, '褚女士', '26112701', '机动车', 91800, 3550,
   95350, 91800, 3550, 95350, 0, '0', '0');

-- The down payment and the bank's loan of 冯先生; 褚女士 paid in full.
insert into htsk (zyh, jxsh, htbh, pzh, fksj, fklb, zy, fkfs, je, zcje, skr, czy, memo, bz, fgsh, fkr, zt, jzr,
                  jzsj, yh, dph)
values
  ('S261100001', '100001', '2611000001', '', '20261118153000', '预收', '合同预收款', '刷卡', 62750, 0,
   '李娜', '李娜', '首付', '1', '', '冯先生', '1', '', '', '', 'LYLS5CA26TK000105'),
  ('S261100002', '100001', '2611000001', '', '20261125100000', '预收', '银行按揭贷款', '转账', 80000, 0,
   '李娜', '李娜', '中国工商银行放款', '1', '', '中国工商银行', '1', '', '', '', 'LYLS5CA26TK000105'),
  ('S261100003', '100001', '2611000002', '', '20261120113000', '预收', '合同预收款', '现金', 95350, 0,
   '李娜', '李娜', '', '1', '', '褚女士', '1', '', '', '', 'LYLE3CA26TK000205');

-- 何先生 takes his archived vehicle back: the return is reviewed and waits for the head office.
insert into jxs_tccl (zyh, jxsh, jxsjc, dph, wlh, cx, xh, cpms, ys, fdjh, hgzh, pzlx, ns, sqr, sqrq, sqly, tclx, tcly,
                      zt, shzt, shr, shrq)
values ('T261200001', '100001', '远澜示范店', 'LYLE3CA26TK000199', 'YLE3015LAT26JYXBLK', '远澜E3',
        'E3 1.5L 自动精英型', '远澜E3 1.5L 自动精英型 曜石黑', '曜石黑', 'E15L26000199', 'WCA26K000199', '精英型',
        '黑色', '张伟', '20261215', '客户工作调动，申请退车', '客户退车', '客户档案', '2', '1', '李娜', '20261216');

-- The salesperson's telephone, which the bulk purchase contract prints as the seller's.
update dkhsqbg set czy_tele = '13800000001' where zyh = 'D261200001' and jxsh = '100001';
