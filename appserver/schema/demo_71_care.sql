-- Demo installation: customer care of dealer "100001".
--   the help text of the archive record's "帮助", the income levels and a family member of the archive handed over with contract 2612000001

insert into help (helpid, helptext) values
  ('khdanr_001', '客户档案的车辆信息由交车时的车辆档案带出，档案中不能修改。'),
  ('khdanr_001', '车辆信息有误时，请在车辆查询中更正后由管理员重新生成档案。');

insert into b_srsp (srsp) values ('3000以下'), ('3000-8000'), ('8000-15000'), ('15000以上');

insert into khda_jtcy (dph, jtcyxm, jtcycw, jtcysr, jtcyzy)
values ('LYLS5CA26TK000101', '周先生', '配偶', '19880315', '教师');
