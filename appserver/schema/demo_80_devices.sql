-- Devices and messaging of the demo dealer.

-- The text-message gateway account (the simulated gateway of a demonstration accepts it).
insert into dxk (fwzh, zh, mc, mm) values ('100001', '8001001', 'yuanlan', 'demo-only');

-- Messages sent through it, and two the server queued for tonight.
insert into dxjl (bh, jxsh, fgsh, zh, czy, lxdh, fsxx, yhmc, fssj, yjfssj, lx, zt)
values
  (1, '100001', '', '8001001', '0001', '13900000001', '赵先生您好，您预约的试驾定在本周六上午十点。', '赵先生',
   '20261201093000', null, null, '1'),
  (2, '100001', '', '8001001', '0001', '13900000004', '钱女士您好，您关注的远澜E3到店了，欢迎品鉴。', '钱女士',
   '20261205151500', null, null, '1'),
  (3, '100001', '10000101', '8001001', '800004', '13900000007', '孙先生您好，感谢您今天到城西展厅看车。', '孙先生',
   '20261210164500', null, null, '1'),
  (4, '100001', '', '8001001', '后台服务器', '13900000012', '何先生您好，感谢您选择远澜，祝您用车愉快。', '何先生',
   null, '202612182000', '致谢短信', '0'),
  (5, '100001', '', '8001001', '后台服务器', '13900000011', '周女士您好，您的新车已备好，交车时间为明天上午。',
   '周女士', null, '202612182000', '交车短信', '0');

-- Briefing plans (shared by every dealer) and the dealer's receivers.
insert into b_dxtx (lb, dm, jsr, memo, jxsh)
values
  ('当日销售', 'AAAAAA', '18:30', '每日销售简报', 'AAAAAA'),
  ('车辆保险', 'AAAAAA', '09:00', '保险到期提醒', 'AAAAAA'),
  ('当日销售', '800002', '李娜', '销售经理', '100001'),
  ('当日销售', '800001', '张伟', null, '100001'),
  ('车辆保险', '800002', '李娜', null, '100001');

-- The briefings as a menu item of the demo's system tree (a fresh installation lists them without
-- the menu flag).
update xtgn_jxs set sfcd = '1' where gnpy = 'DXTX';

-- The service cards' sector key, scrambled (the simulated reader's cards use the key FFFFFFFFFFFF).
insert into cssz (bh, mc, memo, bz)
select 'IC', 'GOACF@DEJKHI', '充值服务卡扇区密钥', '1'
where not exists (select 1 from cssz where bh = 'IC');

-- Service cards in each state (numbered 000451 to 000457, so that the next issue proposes 000458): valid ones, a cancelled one, a scrapped one, and one replaced by a
-- reissue (cancelled, pointing at its replacement).
insert into T_ICXX (FWZH, FC, IDNO, ICBH, ICLB, DPH, CPH, KHH, CL_DM, KHMC, KHJB, GFYH, CLYH, LJJF, KYJF, JFRQ,
                    LJCZYE, KYYE, CZJE, ZSJE, ZJCZRQ, ZJCZSJ, ZT, FKR, FKRQ, FKSJ, CZJBR, BBKID, MEMO)
values
  ('100001', '', '305419896', '000451', '1', 'LYLE3CA26TK000199', '浙A12345', '100001000001', '100001000001', '何先生',
   '金卡', 90, 95, 120, 80, '20261201', 2000, 1500, 1000, 100, '20261201', '10:30:00', '1', '管理员', '20261101',
   '09:00:00', '管理员', null, null),
  ('100001', '', '305419897', '000452', '2', null, null, '100001000002', null, '杭州远澜汽车服务有限公司', '银卡',
   95, 98, 0, 0, null, 5000, 4200, 5000, 0, '20261115', '14:00:00', '1', '管理员', '20261115', '13:50:00',
   '管理员', null, null),
  ('100001', '01', '305419898', '000453', '3', 'LYLS5CA26TK000101', '浙A67890', '100001000003', null,
   '孙先生', '普通', 85, 90, 0, 0, null, 0, 0, 0, 0, null, null, '1', '刘洋', '20261205', '16:20:00', null, null,
   '打折卡'),
  ('100001', '', '305419880', '000454', '1', 'LYLE3CA26TK000150', '浙A11111', '100001000004', null, '周女士',
   '普通', 100, 100, 10, 10, '20261020', 800, 300, 800, 0, '20261020', '11:00:00', '2', '管理员', '20261001',
   '10:00:00', '管理员', null, '客户退卡'),
  ('100001', '', '305419881', '000455', '1', 'LYLE3CA26TK000160', '浙A22222', '100001000005', null, '吴先生',
   '普通', 100, 100, 0, 0, null, 0, 0, 0, 0, null, null, '3', '管理员', '20260901', '10:00:00', null, null,
   '卡片损坏'),
  ('100001', '', '305419882', '000456', '1', 'LYLE3CA26TK000170', '浙A33333', '100001000006', null, '郑女士',
   '银卡', 95, 95, 50, 50, '20261110', 1000, 600, 1000, 0, '20261110', '09:30:00', '2', '管理员', '20261010',
   '09:00:00', '管理员', '305419883', '补卡'),
  ('100001', '', '305419883', '000457', '1', 'LYLE3CA26TK000170', '浙A33333', '100001000006', null, '郑女士',
   '银卡', 95, 95, 50, 50, '20261110', 1000, 600, 0, 0, '20261110', '09:30:00', '1', '管理员', '20261212',
   '15:00:00', '管理员', null, '补卡，原卡000456');
