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

-- The message records and the briefings as menu items of the demo's system tree (a fresh
-- installation lists the briefings without the menu flag and the records not at all).
insert into xtgn_jxs (gndm, gnmc, memo, sfcd, gnpy, qxdm)
select 'S0216', '短信记录查询', null, '1', 'DXJL', 'S0216'
where not exists (select 1 from xtgn_jxs where gnpy = 'DXJL');
update xtgn_jxs set sfcd = '1' where gnpy = 'DXTX';
