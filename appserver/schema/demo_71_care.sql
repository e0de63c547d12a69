-- Demo installation: customer care of dealer "100001".
--   the help text of the archive record's "帮助", the income levels and a family member of the archive handed over with contract 2612000001

insert into help (helpid, helptext) values
  ('khdanr_001', '客户档案的车辆信息由交车时的车辆档案带出，档案中不能修改。'),
  ('khdanr_001', '车辆信息有误时，请在车辆查询中更正后由管理员重新生成档案。');

insert into b_srsp (srsp) values ('3000以下'), ('3000-8000'), ('8000-15000'), ('15000以上');

insert into khda_jtcy (dph, jtcyxm, jtcycw, jtcysr, jtcyzy)
values ('LYLS5CA26TK000101', '周先生', '配偶', '19880315', '教师');

-- Care reminders of 17 December: the earlier sale's quarterly inspection (not handled yet) and the
-- new customer's birthday (handled by telephone).
insert into t_khgh (jxsh, fgsh, KHDM, dph, CQRQ, TXLB, DQRQ, TXZT, UpdateRQ)
values ('100001', '', '', 'LYLE3CA26TK000199', '20261217', '季审提醒', '20261220', 0, '2026-12-17 08:00:00');
insert into t_khgh (jxsh, fgsh, KHDM, dph, CQRQ, TXLB, DQRQ, TXZT, TXRQ, TXFS, BZ, TXJG, UpdateRQ)
values ('100001', '', '', 'LYLS5CA26TK000101', '20261217', '生日提醒', '20261219', 1, '20261217', '电话',
        '已电话祝福', '提醒成功', '2026-12-17 08:00:00');
