-- Demo installation, part 8e: used-car sales of dealer "100001" (head-office tables).
-- Deals (esc_jy) with their cars; stock (esc_clkc) and vehicle records (esc_clmxzk):
--   2026120901  in stock, sale 未确认 (zt1 "1") to 周先生
--   2026120902  in stock, sale 已确认 ("2")
--   2026120903  in stock, sale 审核通过 ("3"), ready to be handed over
--   2026120904  in stock, sale 审核未通过 ("4")
--   2026120905  handed over ("5"), out of stock, record 已销售, sale invoiced (cwzt "5")
--   2026120906  in stock, sale 已作废 ("0"), still held by its sale
--   2026120907  in stock, no sale (to be sold)
--   2026120908  in stock, no sale, purchase settled (cwzt "1")
--   2026120910  approved purchase waiting for stock-in (stock state "0")
--   LSYUC85A5TK000909  in stock without a deal row
--   LSYUC85A9TK000912  reserved (stock state "2", set outside the system), without a deal row

insert into esc_jy (jxsh, zyh, zyh1, zt, zt1, xs, cwzt, dph, cm, cp, cx, cx1, ks, cllb, cd, ys, bslx, ll, cph,
                    xslc, gcrq, kcrq, bj, pgj, ygj, scj, dj, cjj, fy, sglx, kh_mc, kh_sfzh, kh_lxr, kh_lxdh,
                    kh_dh, kh_address, fdjh, sfdy, fqfk, ifjqx, ifsyx, tcdd, yyt, xjsj, xjrmc, xsymc, qrr, qrsj,
                    kh_zyh1, kh_mc1, kh_dh1, kh_xb1, kh_sfzh1, kh_lxr1, kh_lxdh1, kh_address1, xjsj1, xjczy1, xsy1,
                    khlx, xslx, xsfx, qrr1, qrsj1, memo1)
values
  ('100001', '2026120901', '000000', '5', '1', '1', null, 'LSYUC85A0TK000901', '远澜S5', '长城汽车', '远澜S5 1.5T',
   '远澜S5', '2022款', '小轿车', '国产', '白色', '自动', '汽油', '浙A·3E901', 45678, '20220315', '20261202', 72000,
   75000, 118000, 125000, 78000, 86000, 1200, '置换', '陈立', '330102198001010011', '陈立', '13800000901', '',
   '浙江省杭州市上城区', 'E901901', '0', '0', '1', '1', '在厂', '家庭使用', '20261201093000', '管理员', '张伟',
   '李娜', '20261201150000', 'G261200003', '周先生', '', '男', '330106198501010033', '周先生', '13912000003',
   '浙江省杭州市滨江区', '20261210100000', '管理员', '张伟', '终端客户', '零售', '本地', null, null, null),
  ('100001', '2026120902', '000000', '5', '2', '1', null, 'LSYUC85A2TK000902', '远澜S7', '长城汽车', '远澜S7 2.0T',
   '远澜S7', '2021款', '越野车', '国产', '黑色', '自动', '汽油', '浙A·5F902', 62000, '20210620', '20261203', 98000,
   99000, 168000, 175000, 100000, 112000, 800, '寄售', '何平', '330102197805050022', '何平', '13800000902', '',
   '浙江省杭州市下城区', 'E902902', '0', '0', '1', '0', '在厂', '单位使用', '20261202100000', '管理员', '张伟',
   '李娜', '20261202160000', 'G261200003', '周先生', '', '男', '330106198501010033', '周先生', '13912000003',
   '浙江省杭州市滨江区', '20261211103000', '管理员', '王芳', '终端客户', '零售', '本地', '李娜', '20261211150000',
   '客户要求年底前交车'),
  ('100001', '2026120903', '000000', '5', '3', '1', null, 'LSYUC85A4TK000903', '远澜S3', '长城汽车', '远澜S3 1.5L',
   '远澜S3', '2020款', '小轿车', '国产', '红色', '手动', '汽油', '浙A·7G903', 0, '20200808', '20261204', 41000,
   42000, 79000, 82000, 43000, 52000, 600, '过户', '吴敏', '330102198203030033', '吴敏', '13800000903', '',
   '浙江省杭州市江干区', 'E903903', '0', '0', '1', '1', '在厂', '家庭使用', '20261203110000', '管理员', '张伟',
   '李娜', '20261203160000', 'G261200004', '郑女士', '', '女', '330106199001010044', '郑女士', '13912000004',
   '浙江省杭州市西湖区', '20261212090000', '管理员', '张伟', '渠道客户', '批发', '外地', '李娜', '20261212140000',
   null),
  ('100001', '2026120904', '000000', '5', '4', '1', null, 'LSYUC85A6TK000904', '远澜S5', '长城汽车', '远澜S5 1.5T',
   '远澜S5', '2019款', '小轿车', '国产', '蓝色', '自动', '汽油', '浙A·2H904', 98000, '20190101', '20261205', 38000,
   39000, 112000, 125000, 40000, 43000, 0, '置换', '郭涛', '330102197512120044', '郭涛', '13800000904', '',
   '浙江省杭州市拱墅区', 'E904904', '0', '0', '0', '0', '不在厂', '营运', '20261204090000', '管理员', '张伟',
   '李娜', '20261204150000', 'G261200003', '周先生', '', '男', '330106198501010033', '周先生', '13912000003',
   '浙江省杭州市滨江区', '20261213110000', '管理员', '张伟', '终端客户', '零售', '本地', '李娜', '20261213170000',
   null),
  ('100001', '2026120905', '000000', '5', '5', '1', '5', 'LSYUC85A8TK000905', '远澜S7', '长城汽车', '远澜S7 2.0T',
   '远澜S7', '2022款', '越野车', '国产', '白色', '自动', '汽油', '浙A·9K905', 23000, '20220505', '20261201',
   126000, 128000, 178000, 175000, 130000, 139000, 1500, '置换', '林峰', '330102198808080055', '林峰',
   '13800000905', '', '浙江省杭州市西湖区', 'E905905', '0', '0', '1', '1', '在厂', '家庭使用', '20261201080000',
   '管理员', '王芳', '李娜', '20261201120000', 'G261200004', '郑女士', '', '女', '330106199001010044', '郑女士',
   '13912000004', '浙江省杭州市西湖区', '20261205100000', '管理员', '王芳', '终端客户', '零售', '本地', '李娜',
   '20261205150000', null),
  ('100001', '2026120906', '000000', '5', '0', '1', null, 'LSYUC85AXTK000906', '远澜S3', '长城汽车', '远澜S3 1.5L',
   '远澜S3', '2021款', '小轿车', '国产', '银色', '手动', '汽油', '浙A·4M906', 51000, '20210909', '20261206', 45000,
   46000, 79000, 82000, 47000, 55000, 0, '寄售', '宋佳', '330102199109090066', '宋佳', '13800000906', '',
   '浙江省杭州市余杭区', 'E906906', '0', '0', '1', '0', '在厂', '家庭使用', '20261205090000', '管理员', '张伟',
   '李娜', '20261205150000', 'G261200003', '周先生', '', '男', '330106198501010033', '周先生', '13912000003',
   '浙江省杭州市滨江区', '20261214100000', '管理员', '张伟', '终端客户', '零售', '本地', null, null, null),
  ('100001', '2026120907', '000000', '5', null, null, null, 'LSYUC85A1TK000907', '远澜S5', '长城汽车',
   '远澜S5 1.5T', '远澜S5', '2023款', '小轿车', '国产', '黑色', '自动', '汽油', '浙A·6N907', 18000, '20230401',
   '20261207', 88000, 90000, 125000, 125000, 92000, null, 300, '置换', '唐亮', '330102198606060077', '唐亮',
   '13800000907', '', '浙江省杭州市萧山区', 'E907907', '0', '0', '1', '1', '在厂', '家庭使用', '20261206100000',
   '管理员', '张伟', '李娜', '20261206150000', null, null, null, null, null, null, null, null, null, null, null,
   null, null, null, null, null, null),
  ('100001', '2026120908', '000000', '5', null, null, '1', 'LSYUC85A3TK000908', '远澜S7', '长城汽车', '远澜S7 2.0T',
   '远澜S7', '2020款', '越野车', '进口', '白色', '自动', '柴油', '浙A·8P908', 76000, '20200202', '20261208', 83000,
   85000, 168000, 175000, 86000, null, 0, '寄售', '韩雪', '330102199202020088', '韩雪', '13800000908', '',
   '浙江省杭州市富阳区', 'E908908', '1', '0', '1', '0', '在厂', '单位使用', '20261207100000', '管理员', '张伟',
   '李娜', '20261207150000', null, null, null, null, null, null, null, null, null, null, null, null, null, null,
   null, null, null),
  ('100001', '2026120910', '000000', '3', null, null, null, 'LSYUC85A2TK000910', '远澜S3', '长城汽车', '远澜S3 1.5L',
   '远澜S3', '2022款', '小轿车', '国产', '红色', '自动', '汽油', '浙A·1R910', 21000, '20220707', null, 56000,
   57000, 82000, 82000, 58000, null, 0, '置换', '冯雨', '330102199303030099', '冯雨', '13800000910', '',
   '浙江省杭州市临安区', 'E910910', '0', '0', '1', '1', '在厂', '家庭使用', '20261215100000', '管理员', '张伟',
   '李娜', '20261215150000', null, null, null, null, null, null, null, null, null, null, null, null, null, null,
   null, null, null);

insert into esc_clkc (jxsh, dph, zt, rksj, dd_zyh, kh_zyh, cm, cp, cx, cx1, ks, cllb, cd, ys, bslx, ll, cph, xslc,
                      gcrq, bj, pgj, ygj, scj, dj, sglx, fdjh, sfdy, fqfk, ifjqx, ifsyx, tcdd, yyt)
select jxsh, dph, '1', kcrq || '090000', zyh, null, cm, cp, cx, cx1, ks, cllb, cd, ys, bslx, ll, cph, xslc, gcrq, bj,
       pgj, ygj, scj, dj, sglx, fdjh, sfdy, fqfk, ifjqx, ifsyx, tcdd, yyt
from esc_jy where jxsh = '100001' and zyh in ('2026120901', '2026120902', '2026120903', '2026120904', '2026120906',
                                             '2026120907', '2026120908');
insert into esc_clkc (jxsh, dph, zt, rksj, dd_zyh, cm, cp, cx, cx1, ks, cllb, cd, ys, bslx, ll, cph, xslc, gcrq, bj,
                      pgj, ygj, scj, dj, sglx, fdjh, sfdy, fqfk, ifjqx, ifsyx, tcdd, yyt)
select jxsh, dph, '0', '20261215150000', zyh, cm, cp, cx, cx1, ks, cllb, cd, ys, bslx, ll, cph, xslc, gcrq, bj, pgj,
       ygj, scj, dj, sglx, fdjh, sfdy, fqfk, ifjqx, ifsyx, tcdd, yyt
from esc_jy where jxsh = '100001' and zyh = '2026120910';
insert into esc_clkc (jxsh, dph, zt, rksj, dd_zyh, cm, cp, cx, cx1, ks, cllb, cd, ys, bslx, ll, cph, xslc, gcrq, bj,
                      pgj, ygj, scj, dj, sglx, fdjh, sfdy, fqfk, ifjqx, ifsyx, tcdd, yyt)
values ('100001', 'LSYUC85A5TK000909', '1', '20261209090000', null, '远澜S5', '长城汽车', '远澜S5 1.5T', '远澜S5',
        '2018款', '小轿车', '国产', '灰色', '手动', '汽油', '浙A·0Q909', 132000, '20180303', 30000, 31000, 105000,
        125000, 32000, '报废', 'E909909', '0', '0', '0', '0', '在厂', '营运'),
       ('100001', 'LSYUC85A9TK000912', '2', '20261210090000', null, '远澜S7', '长城汽车', '远澜S7 2.0T', '远澜S7',
        '2021款', '越野车', '国产', '黑色', '自动', '汽油', '浙A·5S912', 56000, '20210606', 95000, 96000, 168000,
        175000, 98000, '寄售', 'E912912', '0', '0', '1', '1', '在厂', '家庭使用');

insert into esc_clmxzk (jxsh, dph, zt, rksj, sg_zyh, kh_zyh, cm, cp, cx, cx1, ks, cllb, cd, ys, bslx, ll, cph, xslc,
                        gcrq, bj, pgj, ygj, scj, dj, sglx, fdjh, sfdy, fqfk)
select jxsh, dph, case when zt1 = '5' then '3' else '1' end, kcrq || '090000', zyh, null, cm, cp, cx, cx1, ks, cllb,
       cd, ys, bslx, ll, cph, xslc, gcrq, bj, pgj, ygj, scj, dj, sglx, fdjh, sfdy, fqfk
from esc_jy where jxsh = '100001' and zyh between '2026120901' and '2026120908';
insert into esc_clmxzk (jxsh, dph, zt, rksj, cm, cp, cx, cx1, ks, cllb, cd, ys, bslx, ll, cph, xslc, gcrq, bj, pgj,
                        ygj, scj, dj, sglx, fdjh, sfdy, fqfk)
select jxsh, dph, '1', rksj, cm, cp, cx, cx1, ks, cllb, cd, ys, bslx, ll, cph, xslc, gcrq, bj, pgj, ygj, scj, dj,
       sglx, fdjh, sfdy, fqfk
from esc_clkc where jxsh = '100001' and dph = 'LSYUC85A5TK000909';

-- The demo's channel customers of used cars.
insert into b_escqd (jxsh, dm, mc) values ('100001', '01', '杭州易车二手车行'), ('', '02', '华东二手车交易市场');

-- Cost lines of the stock cars (esc_fy); each deal's fy is the sum of its own lines.
insert into b_escfy (jxsh, dm, mc) values ('100001', '01', '维修费'), ('100001', '02', '过户费用'), ('', '03', '检测费'),
  ('', '04', '洗车美容');
insert into esc_fy (jxsh, dph, fyxm, je, rq, czy, memo, zyh, cph, fylb) values
  ('100001', 'LSYUC85A0TK000901', '维修费', 800, '20261203', '管理员', '更换轮胎', '2026120901', '浙A·3E901', '销售费用 '),
  ('100001', 'LSYUC85A0TK000901', '过户费用', 400, '20261204', '管理员', null, '2026120901', '浙A·3E901', '代缴费'),
  ('100001', 'LSYUC85A2TK000902', '维修费', 800, '20261204', '管理员', null, '2026120902', '浙A·5F902', '销售费用 '),
  ('100001', 'LSYUC85A4TK000903', '检测费', 600, '20261205', '管理员', null, '2026120903', '浙A·7G903', '代缴费'),
  ('100001', 'LSYUC85A8TK000905', '维修费', 1000, '20261202', '管理员', null, '2026120905', '浙A·9K905', '销售费用 '),
  ('100001', 'LSYUC85A8TK000905', '过户费用', 500, '20261203', '管理员', null, '2026120905', '浙A·9K905', '代缴费'),
  ('100001', 'LSYUC85A1TK000907', '洗车美容', 300, '20261208', '管理员', null, '2026120907', '浙A·6N907', '销售费用 ');

-- Payments of both sides (escsfk, xzbz "0" to the seller, "1" from the buyer) and the deals' totals:
-- 2026120905 paid and received in full, invoiced; 2026120908 purchase settled; 2026120903 part paid,
-- a deposit received.
insert into escsfk (zyh, jxsh, htbh, fksj, fklb, zy, fkfs, yh, je, zcje, skr, fkr, czy, memo, bz, fgsh, xzbz) values
  ('0000000001', '100001', '2026120905', '20261201150000', '车款', '收购付款', '银行转账', '工商银行', 0, 126000,
   '林峰', '管理员', '管理员', '', '1', '', '0'),
  ('0000000002', '100001', '2026120905', '20261205160000', '车款', '销售收款', '刷卡', '建设银行', 139000, 0,
   '管理员', '郑女士', '管理员', '', '1', '', '1'),
  ('0000000003', '100001', '2026120908', '20261207160000', '车款', '收购付款', '现金', '', 0, 83000, '韩雪',
   '管理员', '管理员', '', '1', '', '0'),
  ('0000000004', '100001', '2026120903', '20261203170000', '定金', '收购付款', '现金', '', 0, 20000, '吴敏',
   '管理员', '管理员', '余款过户后付清', '1', '', '0'),
  ('0000000005', '100001', '2026120903', '20261212150000', '定金', '销售收款', '现金', '', 10000, 0, '管理员',
   '郑女士', '管理员', '', '1', '', '1');
update esc_jy set yfk = 126000, yjk = 139000 where jxsh = '100001' and zyh = '2026120905';
update esc_jy set yfk = 83000 where jxsh = '100001' and zyh = '2026120908';
update esc_jy set yfk = 20000, yjk = 10000 where jxsh = '100001' and zyh = '2026120903';

-- A month of profit accounts (November 2026): the new-car account as its record form computes it,
-- the used-car account as imported.
insert into xshslr (yf, jxsh, cp, yxsml, cjfjs, sksxf, btml, hsml, dyhsxsml, rl, sc, xc, cwlx, bmdlfy_dyhs, cw,
                    misry, js, xz, xj, gtfy_xshsbl, gtfy_dyhs, ndz, dz_xshsbl, dz_dyhs, fyhj, xshstjlr, tzz,
                    tzhxshstjlr)
values ('202611', '100001', '远澜示范店', 420000, 8000, 3500, 12000, 443500, 443500, 120000, 40000, 6000, 9000, 175000,
        30000, 8000, 20000, 25000, 67000, 0.6, 40200, 600000, 0.5, 25000, 240200, 203300, 3300, 200000);
insert into eschslr (yf, jxsh, cp, escywml, mltz, dyhsxsml, rl, sc, xc, bmdlfy_dyhs, cw, misry, js, xz, xj,
                     gtfy_xshsbl, gtfy_dyhs, ndz, dz_xshsbl, dz_dyhs, fyhj, eschstjlr)
values ('202611', '100001', '远澜示范店', 56000, -2000, 54000, 15000, 3000, 1200, 19200, 30000, 8000, 20000, 25000,
        67000, 0.1, 6700, 600000, 0.1, 5000, 30900, 23100);

-- A generated used-car gross-profit month (November 2026), completed by 计算本月毛利 (O = H).
insert into escywmlhs (jxsh, yf, xmbh, xmmc, dyz, ljz)
select '100001', '202611', xmbh, xmmc, 0, 0 from escywmlhs_bzk;
update escywmlhs set dyz = 139000, ljz = 139000 where jxsh = '100001' and yf = '202611' and xmbh = 'B';
update escywmlhs set dyz = 126000, ljz = 126000 where jxsh = '100001' and yf = '202611' and xmbh = 'C';
update escywmlhs set dyz = 13000, ljz = 13000 where jxsh = '100001' and yf = '202611' and xmbh = 'A';
update escywmlhs set dyz = 1000, ljz = 1000 where jxsh = '100001' and yf = '202611' and xmbh = 'E09';
update escywmlhs set dyz = 500, ljz = 500 where jxsh = '100001' and yf = '202611' and xmbh = 'E01';
update escywmlhs set dyz = 1500, ljz = 1500 where jxsh = '100001' and yf = '202611' and xmbh = 'E';
update escywmlhs set dyz = 11500, ljz = 11500 where jxsh = '100001' and yf = '202611' and xmbh = 'F';
update escywmlhs set dyz = 728, ljz = 728 where jxsh = '100001' and yf = '202611' and xmbh = 'G';
update escywmlhs set dyz = 10772, ljz = 10772 where jxsh = '100001' and yf = '202611' and xmbh in ('H', 'O');

-- The profit accounts and the used-car gross profit in the finance tree of the demo.
update xtgn_jxs set sfcd = '1' where gnpy in ('XSLR', 'ESLR', 'ESML', 'YWML');
