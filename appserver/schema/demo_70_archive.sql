-- Demo installation, part 7: the customer archive of dealer "100001".
--   LYLS5CA26TK000101  handed over with contract 2612000001; archiving takes the vehicle out of stock
--                      (khda_insert) and marks its vehicle record sold
--   LYLE3CA26TK000199  an earlier sale taken over by the archive import, first-audited

insert into khda (dph, jxsh, jxsjc, fgsh, fgsjc, zt, yhmc, dz, yb, dhqh, lxr, lxdh, sfzh, xb, zy, clyt, pp, cx, xh,
                  clys, pzlx, ns, cpms, wlh, fdjh, bsxh, hgzh, scrq, jdrq, xsrq, xsjg, qtfy, tcrq, kpdj, kprq,
                  xsy, jcr, hfzt, xsgsdm, sheng, city, xxly, gcxz, htbh, ywlx, xslx, zzc, zhxgsj, memo,
                  UpdateRQ)
values
  ('LYLS5CA26TK000101', '100001', '远澜示范店', '', '', '0', '吴女士', '浙江省杭州市西湖区文一路100号',
   '310000', '0571', '吴女士', '13900000002', '330106199001010022', '女', '金融', '家用', '远澜', '远澜S5',
   'S5 1.5T 自动豪华型', '珍珠白', '豪华型', '黑色', '远澜S5 1.5T 自动豪华型 珍珠白', 'YLS5015TAT26HHXWHT',
   'E15T26000101', 'N2600101', 'WCA26K000101', '20261025', '20261210', '20261203', 136800, 5150,
   '20261210100000', '26120801', '20261208', '王芳', '王芳', '0', 'X01', '浙江省', '杭州市', '朋友介绍',
   '首次购车', '2612000001', '新车销售', '直销', '远澜汽车', '20261210100000', '演示数据',
   '2026-12-10 10:00:00'),
  ('LYLE3CA26TK000199', '100001', '远澜示范店', '', '', '1', '何先生', '浙江省杭州市拱墅区湖墅南路20号',
   '310000', '0571', '何先生', '13900000012', '330105198807070015', '男', '服务', '家用', '远澜', '远澜E3',
   'E3 1.5L 自动精英型', '曜石黑', '精英型', '黑色', '远澜E3 1.5L 自动精英型 曜石黑', 'YLE3015LAT26JYXBLK',
   'E15L26000199', 'N2600199', 'WCA26K000199', '20260915', '20261030', '20261028', 90800, 1850,
   '20261030150000', '26102801', '20261028', '张伟', '张伟', '1', 'X01', '浙江省', '杭州市', '路过',
   '更换新车', '', '新车销售', '直销', '远澜汽车', '20261031100000', '演示数据（导入）', '2026-10-31 10:00:00');

update khda set jxsshr = '李娜', jxsshsj = '20261031100000', shjg = '1'
where dph = 'LYLE3CA26TK000199';

-- The handed-over vehicle is sold.
update clmxzk set zt = '8' where dph = 'LYLS5CA26TK000101';

-- The after-sales system's store: the earlier sale is known there with its customer, and the
-- maintenance reminder it sent stands beside the dealer's own messages (v_dxjl_all).
insert into t_khxx (fwzh, fc, khh, khdah, cz, dwjc, dz, sj, lxr, lxrdh, bz, khlb)
values ('100001', '', '100001000001', '100001000001', '何先生', '何先生', '浙江省杭州市拱墅区湖墅南路20号',
        '13900000012', '何先生', '13900000012', '销售系统转入', '一般客户');

insert into t_clxx (dph, fwzh, fc, khh, khdah, jxsh, jxsfgsh, xh, cx, clys, fdjh, bsxh, scrq, gcrq, sjxm,
                    sj_sjhm, CL_DM, clzt, xsgw)
values ('LYLE3CA26TK000199', '100001', '', '100001000001', '100001000001', '100001', '', 'E3 1.5L 自动精英型',
        '远澜E3', '曜石黑', 'E15L26000199', 'N2600199', '20260915', '20261030', '何先生', '13900000012',
        '100001000001', '在用', '张伟');

insert into T_DXZLK (LSH, FWZH, FC, FSNR, JSR, JSR_SJ, FSR, FSRQ)
values (1, '100001', '', '何先生您好，您的远澜E3已到首次保养时间，欢迎预约。', '何先生', '13900000012', '售后服务部',
        '20261210090000');
