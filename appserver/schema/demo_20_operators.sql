-- Demo installation, part 2: the operators of dealer "100001", two roles and the operators' rights.
--
-- Logins (dealer "100001", no outlet):
--   管理员  password "admin"   the administrator: every function, every right check passes
--   张伟    password "123456"  销售顾问, role 销售顾问
--   李娜    password "123456"  销售经理, role 销售经理
-- Passwords are stored as the client stores them: the capital hexadecimal EncryptToHex text under the
-- installation's default operator-password key.

-- The catalogue holds every right the forms check (the system settings, the contract list's 新建, the
-- vehicles' release and the receiving's actions among them): the roles below take theirs from it.

insert into t_js (JXSH, MC, MEMO) values ('100001', '销售顾问', '演示角色：展厅接待、潜客、合同、客户档案');
insert into t_js (JXSH, MC, MEMO) values ('100001', '销售经理', '演示角色：销售顾问的权限加审核、收款、入库');

-- Rights of the role 销售顾问: in this small dealership the sales consultant works the whole sale
-- chain, so the role holds every entry and action of the customer, sales, finance and stock groups of
-- the business tree (deleting and the final audit of the accounts excepted; the approvals, the
-- prospect audit, the discount approval, the gross profit and the profit accounts are the
-- manager's; the contract decoration and warranty entries and the configuration prices are left out
-- as their right codes also open the manufacturer orders), the sales analysis reports and the
-- password change, with the groups themselves so that the trees nest as the administrator's; and the
-- rights of the forms that these reach.
insert into t_jsqx (jxsh, jsbh, qxdm)
select '100001', j.BH, r.qxdm
from t_js j
cross join (select qxdm from xtgn_jxs
            where (gndm like 'B01%' or gndm like 'B02%' or gndm like 'B03%' or gndm like 'B04%'
                   or gndm like 'R01%' or gndm in ('S02', 'S0202'))
              and gndm not like 'B0204%' and gndm not like 'B0205%' and gndm not like 'B0206%'
              and gndm not like 'B0207%'
              and gndm <> 'B030109'
              and gndm not like 'B0103%'
              and gndm not in ('B0307', 'B0311', 'B0312', 'B0313', 'B0314')
              and coalesce(gnmc, '') <> '删除' and coalesce(qxdm, '') <> ''
            union select 'B0101'
            union select 'B010101' union select 'B010102' union select 'B010103'
            union select 'B010108'
            union select 'B0102' union select 'B010201' union select 'B010202'
            union select 'B010203' union select 'B010205' union select 'B010208'
            union select 'B010209' union select 'B010211'
            union select 'B0104' union select 'B0105' union select 'B0113'
            union select 'B0107' union select 'B010701' union select 'B010702'
            union select 'B010703'
            union select 'B0106' union select 'B010601' union select 'B010603'
            union select 'B010604' union select 'B010605' union select 'B010618'
            union select 'B010621'
            union select 'B0108' union select 'B010801'
            union select 'B0503' union select 'B050301') r
where j.JXSH = '100001' and j.MC = '销售顾问';

-- The role 销售经理: everything of 销售顾问, plus deleting and statistics, the prospect audit, the
-- discount approval, contract confirmation and approval, pre-receipts and payments, receiving,
-- return visits, the gross profit and profit accounts and reports (each right once).
insert into t_jsqx (jxsh, jsbh, qxdm)
select '100001', m.BH, q.qxdm
from t_jsqx q
inner join t_js c on c.BH = q.jsbh and c.JXSH = '100001' and c.MC = '销售顾问'
cross join t_js m
where q.jxsh = '100001' and m.JXSH = '100001' and m.MC = '销售经理';

insert into t_jsqx (jxsh, jsbh, qxdm)
select '100001', j.BH, r.qxdm
from t_js j
cross join (select 'B010104' as qxdm
            union all select 'B010105' union all select 'B010106' union all select 'B010107'
            union all select 'B010204' union all select 'B010206' union all select 'B010212'
            union all select 'B0103' union all select 'B010301' union all select 'B010302'
            union all select 'B010303' union all select 'B0204'
            union all select 'B0307' union all select 'B0311' union all select 'B0312'
            union all select 'B0313' union all select 'B0314'
            union all select 'B010704' union all select 'B010705' union all select 'B010706'
            union all select 'B010707'
            union all select 'B010609' union all select 'B010611'
            union all select 'B010612' union all select 'B010613' union all select 'B010614'
            union all select 'B010615' union all select 'B010616' union all select 'B010617'
            union all select 'B010619' union all select 'B010620' union all select 'B010622'
            union all select 'B0401' union all select 'B040101' union all select 'B040102'
            union all select 'B040103' union all select 'B0403'
            union all select 'B0501' union all select 'B050102' union all select 'B050103'
            union all select 'B011006' union all select 'B050108' union all select 'B050109'
            union all select 'B050302' union all select 'B050303' union all select 'B050304'
            union all select 'B0109' union all select 'B010803' union all select 'B010806'
            union all select 'B010807'
            union all select 'R0101' union all select 'R0102' union all select 'R0104') r
where j.JXSH = '100001' and j.MC = '销售经理'
  and not exists (select 1 from t_jsqx q where q.jxsh = '100001' and q.jsbh = j.BH and q.qxdm = r.qxdm);

insert into czy_jxs (czydm, jxsh, fgsh, czymc, czymm, rq1, mmxgrq, czyzw, czyqx, zt, yhje, yyhje, jsbh, jsmc)
values ('000001', '100001', '', '管理员', 'E16655EC649730A3', '20261201', '20261201', '管理员',
        '1111111111111111111111111111', '1', 0, 0, null, null);

insert into czy_jxs (czydm, jxsh, fgsh, czymc, czymm, rq1, mmxgrq, czyzw, czyqx, zt, yhje, yyhje, jsbh, jsmc)
select '800001', '100001', '', '张伟', 'C9FFD51C66C248E3', '20261201', '20261201', '销售顾问',
       '1111111111111111111111111111', '1', 2000, 10000, BH, MC
from t_js where JXSH = '100001' and MC = '销售顾问';

insert into czy_jxs (czydm, jxsh, fgsh, czymc, czymm, rq1, mmxgrq, czyzw, czyqx, zt, yhje, yyhje, jsbh, jsmc)
select '800002', '100001', '', '李娜', 'C9FFD51C66C248E3', '20261201', '20261201', '销售经理',
       '1111111111111111111111111111', '1', 5000, 30000, BH, MC
from t_js where JXSH = '100001' and MC = '销售经理';

-- The operators hold exactly their role's rights, as the role assignment gives them.
insert into czygn_jxs (bmdm, czydm, gndm)
select '100001', c.czydm, q.qxdm
from czy_jxs c
inner join t_jsqx q on q.jxsh = c.jxsh and q.jsbh = c.jsbh
where c.jxsh = '100001' and c.czydm in ('800001', '800002');
