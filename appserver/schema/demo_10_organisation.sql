-- Demo installation, part 1: the dealer, its outlets, staff and salespeople, its parameters and the
-- few code lists that its pick lists need. All names are invented. Dates lie in December 2026 so
-- that lists which open on the current month show rows.
--
-- Dealer "100001" (远澜示范店, brand 远澜) with two active outlets "10000101" and "10000102". Its
-- after-sales service station bears the dealer number too: the after-sales store keys its rows by it.

insert into xsgsk (xsgsdm, xsgsmc)
select 'X01', '远澜汽车销售有限公司'
where not exists (select 1 from xsgsk where xsgsdm = 'X01');

insert into jxsk (jxsh, jxsjc, jxsmc, jhsb, szsf, szcs, szqx, yb, dhqh, dz, email, cz, kyrq, ssqy, lxr,
                  lxrzw, lxrdh, shdz, shrxm, shrlxdh, CP, zt, xsgsdm, fxc, swdb, cpht, xsdh, fr, bz, fwzh)
values ('100001', '远澜示范店', '远澜示范汽车销售服务有限公司', '0', '浙江省', '杭州市', '西湖区', '310000',
        '0571', '浙江省杭州市西湖区示范路88号', 'demo@example.com', '0571-88880001', '20260101', '西湖区',
        '李娜', '销售经理', '13800000002', '浙江省杭州市西湖区示范路88号', '李娜', '13800000002', '远澜', '1',
        'X01', '华东大区', '杭州办事处', '浙A', '0571-88880000', '周明', '演示数据', '100001');

-- The dealer's authorisation with its sales company (the dealer views join it).
insert into jxssqk (jxsh, xsgsdm, fxc, swdb, sqcx, ssdzcf)
values ('100001', 'X01', '华东大区', '杭州办事处', 'S5,E3', 0);

insert into jxs_fgs (jxsh, jxsjc, fgsh, fgsmc, fgsjc, fgsdz, fgsdh, yb, szsf, szcs, yjssqy, ssqy, fzr, fzrzw,
                     fzrsj, zt, yjjxsh, jb, fdzl, swdb, xsgsdm, fxc, fb, shzt, shjg, memo)
values
  ('100001', '远澜示范店', '10000101', '远澜示范店城西展厅', '城西展厅', '浙江省杭州市西湖区文三西路18号',
   '0571-88880101', '310000', '浙江省', '杭州市', '杭州市', '西湖区', '刘洋', '展厅主管', '13800000004', '1',
   '100001', '二级', '分店', '杭州办事处', 'X01', '华东大区', '1', '3', '1', '演示数据'),
  ('100001', '远澜示范店', '10000102', '远澜示范店滨江展厅', '滨江展厅', '浙江省杭州市滨江区江南大道66号',
   '0571-88880102', '310051', '浙江省', '杭州市', '杭州市', '滨江区', '赵磊', '展厅主管', '13800000006', '1',
   '100001', '二级', '分店', '杭州办事处', 'X01', '华东大区', '1', '3', '1', '演示数据');

-- Positions offered by the staff and operator forms.
insert into jxs_zwb (zwdm, zwmc) select '01', '总经理' where not exists (select 1 from jxs_zwb where zwmc = '总经理');
insert into jxs_zwb (zwdm, zwmc) select '02', '销售经理' where not exists (select 1 from jxs_zwb where zwmc = '销售经理');
insert into jxs_zwb (zwdm, zwmc) select '03', '销售顾问' where not exists (select 1 from jxs_zwb where zwmc = '销售顾问');
insert into jxs_zwb (zwdm, zwmc) select '04', '前台' where not exists (select 1 from jxs_zwb where zwmc = '前台');
insert into jxs_zwb (zwdm, zwmc) select '05', '财务' where not exists (select 1 from jxs_zwb where zwmc = '财务');

-- The dealer's sales staff (zbbz "2"); codes as the staff form numbers them, "800001" upwards.
insert into zyxx (fwzh, zydm, fgsh, zbbz, ZYGH, zymc, fgsjc, zw, lxdh, sj, xb, csrq, szbm, whcd, dzrq, zt,
                  email, memo)
values
  ('100001', '800001', '', '2', 'YL001', '张伟', '', '销售顾问', '0571-88880011', '13800000001', '男',
   '19920315', '销售部', '本科', '20240301', '1', 'zhangwei@example.com', '演示数据'),
  ('100001', '800002', '', '2', 'YL002', '李娜', '', '销售经理', '0571-88880012', '13800000002', '女',
   '19880702', '销售部', '本科', '20220601', '1', 'lina@example.com', '演示数据'),
  ('100001', '800003', '', '2', 'YL003', '王芳', '', '销售顾问', '0571-88880013', '13800000003', '女',
   '19950910', '销售部', '大专', '20250110', '1', 'wangfang@example.com', '演示数据'),
  ('100001', '800004', '10000101', '2', 'YL004', '刘洋', '城西展厅', '销售顾问', '0571-88880101',
   '13800000004', '男', '19931122', '销售部', '大专', '20250415', '1', 'liuyang@example.com', '演示数据'),
  ('100001', '800005', '', '2', 'YL005', '陈静', '', '前台', '0571-88880010', '13800000005', '女',
   '19980508', '销售部', '大专', '20250801', '1', 'chenjing@example.com', '演示数据'),
  ('100001', '800006', '10000102', '2', 'YL006', '赵磊', '滨江展厅', '销售顾问', '0571-88880102',
   '13800000006', '男', '19900218', '销售部', '本科', '20230905', '1', 'zhaolei@example.com', '演示数据');

insert into jxs_xsy (jxsh, xsy, lxdh, fgsh)
values
  ('100001', '张伟', '13800000001', ''),
  ('100001', '王芳', '13800000003', ''),
  ('100001', '刘洋', '13800000004', '10000101'),
  ('100001', '赵磊', '13800000006', '10000102');

-- Dealer parameters: the template rows of dealer "888888" for the dealer itself and each outlet,
-- plus the login switch (a dealer whose "SFBYXDLCJFWQ" is "1" may not log in).
insert into jxs_cssz (jxsh, fgsh, bh, mc, cp, memo, bz)
select '100001', f.fgsh, c.bh, c.mc, c.cp, c.memo, c.bz
from jxs_cssz c
cross join (select '' as fgsh union all select '10000101' union all select '10000102') f
where c.jxsh = '888888';

insert into jxs_cssz (jxsh, fgsh, bh, mc, memo)
values
  ('100001', '', 'SFBYXDLCJFWQ', '0', '是否不允许登录厂家服务器(0:允许;1:不允许)'),
  ('100001', '10000101', 'SFBYXDLCJFWQ', '0', '是否不允许登录厂家服务器(0:允许;1:不允许)'),
  ('100001', '10000102', 'SFBYXDLCJFWQ', '0', '是否不允许登录厂家服务器(0:允许;1:不允许)');

-- Prospect levels of the dealer, copied from the template dealer as a new dealer receives them.
insert into b_khlb (id, lb, ms, ts, jxsh)
select id, lb, ms, ts, '100001' from b_khlb where jxsh = '888888';

-- The dealer's regions (乡镇/街道 and 车辆使用地).
insert into b_szqy (jxsh, bh, qy, mc)
values
  ('100001', '01', '西湖区', '西湖区'),
  ('100001', '02', '拱墅区', '拱墅区'),
  ('100001', '03', '滨江区', '滨江区'),
  ('100001', '04', '余杭区', '余杭区');

-- Shared code lists the prospect, contract and archive editors pick from; added only where the
-- installation does not have the entry yet.
insert into b_xxly (dm, mc) select '01', '网络媒体' where not exists (select 1 from b_xxly where mc = '网络媒体');
insert into b_xxly (dm, mc) select '02', '朋友介绍' where not exists (select 1 from b_xxly where mc = '朋友介绍');
insert into b_xxly (dm, mc) select '03', '路过' where not exists (select 1 from b_xxly where mc = '路过');
insert into b_xxly (dm, mc) select '04', '电视广告' where not exists (select 1 from b_xxly where mc = '电视广告');
insert into b_xxly (dm, mc) select '05', '户外广告' where not exists (select 1 from b_xxly where mc = '户外广告');

insert into b_clyt (clyt, mc) select '家用', '家用' where not exists (select 1 from b_clyt where clyt = '家用');
insert into b_clyt (clyt, mc) select '商用', '商用' where not exists (select 1 from b_clyt where clyt = '商用');
insert into b_clyt (clyt, mc) select '公务', '公务' where not exists (select 1 from b_clyt where clyt = '公务');

insert into b_zbyy (zbyy) select '价格' where not exists (select 1 from b_zbyy where zbyy = '价格');
insert into b_zbyy (zbyy) select '品牌' where not exists (select 1 from b_zbyy where zbyy = '品牌');
insert into b_zbyy (zbyy) select '外观' where not exists (select 1 from b_zbyy where zbyy = '外观');
insert into b_zbyy (zbyy) select '服务' where not exists (select 1 from b_zbyy where zbyy = '服务');
insert into b_zbyy (zbyy) select '受人影响' where not exists (select 1 from b_zbyy where zbyy = '受人影响');
insert into b_zbyy (zbyy) select '购车时间' where not exists (select 1 from b_zbyy where zbyy = '购车时间');

insert into dm_xq (sf, cs, xq, YB, DHQH)
select '浙江省', '杭州市', '西湖区', '310000', '0571'
where not exists (select 1 from dm_xq where sf = '浙江省' and cs = '杭州市' and xq = '西湖区');
insert into dm_xq (sf, cs, xq, YB, DHQH)
select '浙江省', '杭州市', '拱墅区', '310000', '0571'
where not exists (select 1 from dm_xq where sf = '浙江省' and cs = '杭州市' and xq = '拱墅区');
insert into dm_xq (sf, cs, xq, YB, DHQH)
select '浙江省', '杭州市', '滨江区', '310051', '0571'
where not exists (select 1 from dm_xq where sf = '浙江省' and cs = '杭州市' and xq = '滨江区');
insert into dm_xq (sf, cs, xq, YB, DHQH)
select '浙江省', '杭州市', '余杭区', '311100', '0571'
where not exists (select 1 from dm_xq where sf = '浙江省' and cs = '杭州市' and xq = '余杭区');

-- The installation's own name, the title the client shows after login, and the initial password that
-- 恢复 in the operator list gives an operator back (editable under 参数设置).
insert into cssz (bh, mc, memo, bz) values
  ('01', '远澜示范汽车销售服务有限公司', '公司名称', '0'),
  ('02', '远澜汽车销售管理系统', '系统标题', '0'),
  ('17', '123456', '初始密码', '1');
