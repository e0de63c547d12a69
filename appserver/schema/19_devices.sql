-- Devices and messaging.

create table cxycjlb (
    jxsh varchar(10),
    fgsh varchar(10),
    sj char(12),
    cx varchar(50),
    ccxx varchar(200),
    dn varchar(50),
    czy varchar(10)
);

create table dxjl (
    bh integer,
    zh char(10),
    lxdh varchar(100),
    fsxx varchar(1000),
    yhmc varchar(100),
    fssj char(14)
);

create table dxk (
    fwzh varchar(10) not null,
    zh varchar(10),
    mc varchar(50),
    mm varchar(50),
    primary key (fwzh)
);

create table T_ICXX (
    FWZH varchar(10),
    FC varchar(2),
    IDNO varchar(36),
    ICBH varchar(20),
    ICLB varchar(1),
    DPH varchar(20),
    CPH varchar(12),
    KHH varchar(20),
    CL_DM varchar(20), -- as wide as the after-sales vehicle's code (t_clxx.CL_DM)
    KHMC varchar(100),
    KHJB varchar(20),
    GFYH numeric(18,2),
    CLYH numeric(18,2),
    LJJF integer,
    KYJF integer,
    JFRQ varchar(8),
    LJCZYE numeric(18,2),
    KYYE numeric(18,2),
    CZJE numeric(18,2),
    ZSJE numeric(18,2),
    ZJCZRQ varchar(8),
    ZJCZSJ varchar(8),
    ZJKKRQ varchar(8),
    ZJKKSJ varchar(8),
    ZT varchar(1),
    FKR varchar(20),
    FKRQ varchar(8),
    FKSJ varchar(8),
    CZJBR varchar(20),
    BBKID varchar(36),
    MEMO varchar(200)
);
