-- Database schema upgrade: copies its steps leave behind and the work tables that the server procedures rebuild on every call.

create table A1 (
    F integer,
    S1 varchar(8000)
);

create table ayhje (
    jxsh varchar(10),
    zw varchar(20),
    cx varchar(100),
    je float,
    bfb float
);

create table bxdl20140328 (
    jxsh varchar(10),
    fgsh varchar(10),
    bh integer,
    bdhm varchar(40),
    sybdhm varchar(40),
    htbh varchar(10),
    jdrq char(8),
    xsy varchar(50),
    zt varchar(1),
    shr varchar(50),
    shsj varchar(14),
    khlx varchar(40),
    xsms varchar(20),
    tbr varchar(100),
    sbr varchar(100),
    cbgs varchar(30),
    tbrq char(8),
    jbrq char(8),
    jfrq char(8),
    qyrq varchar(8),
    jcrq varchar(8),
    kprq varchar(8),
    fph varchar(20),
    lxr varchar(10),
    lxdh varchar(50),
    dz varchar(50),
    xb varchar(2),
    sfzh varchar(18),
    jbr varchar(10),
    jbrdm varchar(20),
    fffs varchar(10),
    dph varchar(50),
    cph varchar(50),
    xh varchar(50),
    fdjh varchar(50),
    clys varchar(100),
    clzt varchar(50),
    zws integer,
    hdzz varchar(10),
    csx float,
    dqx float,
    cshhx float,
    zrssx float,
    csryzrx float,
    blpsx float,
    xzsbssx float,
    cshwzrx float,
    dszzrx float,
    wgszrx float,
    bjmpx float,
    tssxx float,
    ssx float,
    sjx float,
    hsjx float,
    dszzrxed varchar(20),
    jqx float,
    ccs float,
    bxf float,
    qtx float,
    hj float,
    yh float,
    bxyhje float,
    bxyhr varchar(50),
    ss float,
    bxcb float,
    jqxfl float,
    syxfl float,
    qtxfl float,
    csryxfl float,
    ybfl float,
    bxfh float,
    bxbzj float,
    ybsr float,
    ljpfje float,
    memo varchar(400),
    UpdateRQ datetime
);

create table esc_tj_sgc (
    统计类型 varchar(50),
    统计时间 varchar(8),
    直接收购 numeric(18,0) default 0,
    置换 numeric(18,0) default 0,
    收购金额 float default 0,
    销车金额 float default 0,
    销售车辆购进价 float default 0,
    销售费用 float default 0,
    固定资产处置 float default 0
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
