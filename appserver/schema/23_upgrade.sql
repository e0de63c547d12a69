-- Database schema upgrade: copies its steps leave behind and the work tables that the server procedures rebuild on every call.

create table A1 (
    F integer,
    S1 varchar(8000)
);

create table jxsjxcrb (
    日期 varchar(8),
    经销商号 varchar(10),
    经销商简称 varchar(20),
    车系 varchar(100),
    型号 varchar(100),
    颜色 varchar(100),
    进车量 integer default 0,
    不含税进车金额 numeric(18,2) default 0,
    销车量 integer default 0,
    销车金额 numeric(18,2) default 0,
    不含税销售成本 numeric(18,2) default 0,
    库存量 integer default 0,
    不含税库存金额 numeric(18,2) default 0,
    三个月以上库存数量 integer default 0,
    三个以上不含税库存金额 numeric(18,2) default 0,
    在途量 integer default 0,
    不含税在途金额 numeric(18,2) default 0
);

create table khhf_xsy (
    销售员 varchar(50),
    实际电访总数 integer,
    成功数 integer,
    回访成功率 float,
    总得分 float
);

create table xsht_fgs_xsy (
    供货单位 varchar(100),
    车系 varchar(100),
    型号 varchar(100),
    颜色 varchar(100),
    小计 integer,
    型号合计 integer,
    车系合计 integer,
    供货单位合计 integer
);
