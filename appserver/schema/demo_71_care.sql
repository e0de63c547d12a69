-- Demo installation: customer care of dealer "100001".
--   the help text of the archive record's "帮助", the income levels and a family member of the archive handed over with contract 2612000001

insert into help (helpid, helptext) values
  ('khdanr_001', '客户档案的车辆信息由交车时的车辆档案带出，档案中不能修改。'),
  ('khdanr_001', '车辆信息有误时，请在车辆查询中更正后由管理员重新生成档案。');

insert into b_srsp (srsp) values ('3000以下'), ('3000-8000'), ('8000-15000'), ('15000以上');

insert into khda_jtcy (dph, jtcyxm, jtcycw, jtcysr, jtcyzy)
values ('LYLS5CA26TK000101', '周先生', '配偶', '19880315', '教师');

-- Care reminders of the day the demo is made: the earlier sale's quarterly inspection (not handled
-- yet) and the new customer's birthday (handled by telephone).
insert into t_khgh (jxsh, fgsh, KHDM, dph, CQRQ, TXLB, DQRQ, TXZT, UpdateRQ)
values ('100001', '', '', 'LYLE3CA26TK000199', sys_date(), '季审提醒', '20261220', 0, '2026-12-17 08:00:00');
insert into t_khgh (jxsh, fgsh, KHDM, dph, CQRQ, TXLB, DQRQ, TXZT, TXRQ, TXFS, BZ, TXJG, UpdateRQ)
values ('100001', '', '', 'LYLS5CA26TK000101', sys_date(), '生日提醒', '20261219', 1, sys_date(), '电话',
        '已电话祝福', '提醒成功', '2026-12-17 08:00:00');

-- Questionnaires of the return visits (with standard scores and weights for the scored visits) and a
-- recorded visit of the earlier sale.
insert into wjwh (jxsh, wjlx, bh, wt, bzf, qz) values
  ('100001', '交车满意度', '01', '您对销售顾问的服务是否满意？', 10, 20),
  ('100001', '交车满意度', '02', '交车时车辆是否整洁完好？', 10, 30),
  ('100001', '交车满意度', '03', '是否为您讲解了车辆的使用和保养？', 10, 0),
  ('100001', '售后满意度', '01', '您对首次保养的提醒是否满意？', 10, 50),
  ('100001', '售后满意度', '02', '您是否愿意向朋友推荐本店？', 10, 50);

insert into khhf (jxsh, fgsh, dph, yhmc, sj, lxdh, jtdz, xsy, xh, gcrq, hfr, hffs, hfrq, hfsj, zmyd, hflx, sfjy,
                  sfts, wjlx, memo, UpdateRQ)
values ('100001', '', 'LYLE3CA26TK000199', '何先生', '13900000012', '', '浙江省杭州市拱墅区湖墅南路20号', '张伟',
        'E3 1.5L 自动精英型', '20261030', '李娜', '电话', '20261102', '100000', '满意', '售后3天', '0', '0',
        '交车满意度', '演示数据', '2026-11-02 10:00:00');
insert into hfwj (dph, hflx, wjlx, bh, wt, myd, bzf, qz) values
  ('LYLE3CA26TK000199', '售后3天', '交车满意度', '01', '您对销售顾问的服务是否满意？', '非常满意', 10, 20),
  ('LYLE3CA26TK000199', '售后3天', '交车满意度', '02', '交车时车辆是否整洁完好？', '满意', 10, 30),
  ('LYLE3CA26TK000199', '售后3天', '交车满意度', '03', '是否为您讲解了车辆的使用和保养？', '是', 10, 0);

-- The register of visits after the handover: the earlier sale's first visit, and the common phrases.
insert into sjhf (jxsh, jxsjc, fgsh, dph, bh, zt, xh, fdjh, cph, lzrq, yhmc, yhdh, lxr, lxrdh, xck, yhyj, jxsmemo,
                  jxshfr, jxshfrq, jxshfsj, fwzh, xchfrq)
values ('100001', '远澜示范店', '', 'LYLE3CA26TK000199', '1', '0', 'E3 1.5L 自动精英型', 'E15L26000199', '',
        '20261028', '何先生', '', '何先生', '13900000012', '车况良好', '满意', '已提醒首保', '李娜', '20261105',
        '100000', '', '20261218');
insert into b_hfxx (mc) values ('车况良好'), ('无异常'), ('客户满意'), ('已提醒首次保养');

-- Customer opinions in each state, and a complaint that is kept apart from them.
insert into T_KHYJ (FWZH, YJDH, LB, ZT, TCRQ, TCSJ, dph, DW_CZ, XH, CCRQ, KHYJ, XXLY, SJ, ZRR, FWGW, CLFA, CLJG, CLRQ,
                    CLSJ, CLR, CLWBRQ, CLWBSJ, UpdateRQ)
values
  ('100001', '2026120001', '', '未处理', '20261214', '0930', 'LYLS5CA26TK000101', '吴女士', 'S5 1.5T 自动豪华型',
   '20261203', '希望增加周末试驾活动', '朋友介绍', '13900000002', '管理员', '王芳', '', '', '', '', '', '', '',
   '2026-12-14 09:30:00'),
  ('100001', '2026120002', '', '在处理', '20261215', '1000', 'LYLE3CA26TK000199', '何先生', 'E3 1.5L 自动精英型',
   '20261028', '首保预约电话难打通', '路过', '13900000012', '管理员', '张伟', '增加预约专线', '', '20261215',
   '10:30:00', '李娜', '', '', '2026-12-15 10:30:00'),
  ('100001', '2026120003', '', '已处理', '20261216', '1400', 'LYLE3CA26TK000199', '何先生', 'E3 1.5L 自动精英型',
   '20261028', '洗车排队时间长', '路过', '13900000012', '管理员', '张伟', '增加洗车工位', '已增加工位并回访', '20261216',
   '14:10:00', '李娜', '20261216', '16:00:00', '2026-12-16 16:00:00'),
  ('100001', '2026120004', '投诉', '未处理', '20261216', '1500', 'LYLE3CA26TK000199', '何先生', '', '', '投诉单',
   '', '', '管理员', '', '', '', '', '', '', '', '', '2026-12-16 15:00:00');

-- Complaints addressed to the dealer: untreated, in progress, treated, and one withdrawn.
insert into tsxx (fwzh, bh, rq, sj, zt, khmc, dz, lxr, lxdh, lxrsj, xh, dph, cph, lzrq, xslc, clyt, tsdx, tsnr, zrdw,
                  bt, tsdj, czydm, czymc, clrmc, cldh, clqk, cljg, clrq, clsj, wbrq, wbsj, clczrdm, clczrmc)
values
  ('100001', 'TS26120001', '20261211', '09:00:00', '1', '何先生', '浙江省杭州市拱墅区湖墅南路20号', '何先生', '057188000012',
   '13900000012', 'E3 1.5L 自动精英型', 'LYLE3CA26TK000199', '', '20261028', 1500, '2', '服务', '交车时未讲解导航使用',
   '销售部', '交车讲解', '2', '', '', '', '', '', '', '', '', '', '', '', ''),
  ('100001', 'TS26120002', '20261212', '10:00:00', '2', '吴女士', '浙江省杭州市西湖区文一路100号', '吴女士', '',
   '13900000002', 'S5 1.5T 自动豪华型', 'LYLS5CA26TK000101', '', '', 300, '2', '产品', '车内有异味', '售后部', '车内异味',
   '1', '', '', '李娜', '13900000021', '上门检测并更换滤芯', '', '20261212', '110000', '', '', '0003', '李娜'),
  ('100001', 'TS26120003', '20261213', '11:00:00', '3', '何先生', '浙江省杭州市拱墅区湖墅南路20号', '何先生', '',
   '13900000012', 'E3 1.5L 自动精英型', 'LYLE3CA26TK000199', '', '20261028', 1600, '2', '服务', '保养等待时间长',
   '售后部', '保养等待', '1', '', '', '李娜', '13900000021', '预约保养', '已改为预约制', '20261213', '120000',
   '20261214', '090000', '0003', '李娜'),
  ('100001', 'TS26120004', '20261214', '12:00:00', '0', '何先生', '', '何先生', '', '', '', 'LYLE3CA26TK000199', '',
   '', 0, '2', '服务', '已撤回', '', '撤回', '1', '', '', '', '', '', '', '', '', '', '', '', '');

-- The hotline list in the business tree (the installation's hotline server: configure.ini [hotline]).
update xtgn_jxs set sfcd = '1' where gnpy = 'RXGL';
