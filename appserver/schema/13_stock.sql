-- Vehicle stock.

create table car (
    id integer primary key autoincrement,
    bh varchar(50),
    fid integer,
    mc varchar(100),
    updatetime datetime
);

create table ckdbml (
    zyh char(10)
);

create table clmxzk (
    jxsh varchar(20),
    dph varchar(20),
    zt varchar(1),
    szck varchar(10),
    jxsysrq varchar(8),
    jxsjc varchar(20),
    wlh varchar(50),
    cx varchar(100),
    xh varchar(100),
    ys varchar(100),
    pzlx varchar(100),
    ns varchar(100),
    scyt varchar(20),
    dp varchar(20),
    scrq varchar(8),
    fdjh varchar(21),
    bsxh varchar(20),
    hgzh varchar(20),
    hgzrq varchar(8),
    bcsh varchar(20),
    pch varchar(10),
    kh varchar(10),
    xzj varchar(100),
    rkr varchar(20),
    rkrq varchar(8),
    rksj varchar(14),
    rkzyh varchar(20),
    kw varchar(10),
    xszyh varchar(20),
    tcr varchar(20),
    ckr varchar(20),
    cksj varchar(14),
    gzr varchar(20),
    gzrq varchar(8),
    ydh varchar(40),
    wlsh varchar(20),
    fyrq varchar(8),
    scr varchar(20),
    zzxsrq varchar(8),
    xsgsdm varchar(20),
    fxc varchar(40),
    xsck varchar(20),
    memo varchar(400),
    jj float,
    bfllx varchar(20),
    jhdd varchar(200),
    ABS varchar(10)
);

create table gzlb (
    gzlbdm char(4),
    gzlbmc varchar(40)
);

create table jcr (
    jcrdm char(6),
    jcrmc varchar(10)
);

create table jcxm (
    jcxmdm char(4),
    jcxmmc char(40),
    pdirkbz char(1),
    pdircbz char(1),
    pdibz1 char(1),
    pdibz3 char(1),
    pdibz6 char(1),
    pdibz12 char(1),
    pdickbz char(1)
);

create table jxs_clkc (
    jxsh char(10),
    fgsh char(10),
    ysrksj char(14),
    scrq char(8),
    jj float,
    zt char(1),
    url varchar(100),
    cx char(100),
    ys char(100),
    kw varchar(20), -- fixed 20 and fixed 10 in the forms, 20 in the table: the wider
    xszyh char(10),
    ysr char(10),
    pch char(10),
    ydh varchar(40), -- fixed 40 in one form, 40 elsewhere: varchar keeps the width without padding
    xsj float,
    xsy varchar(10),
    qyrq varchar(8),
    sfxyc char(2),
    dph char(20),
    wlh char(50),
    xh char(100),
    fdjh varchar(21),
    bsxh char(10),
    hgzh varchar(20),
    bz varchar(600),
    rq1 char(8),
    rq2 char(8),
    pzlx char(100),
    xz varchar(10),
    xzj varchar(600),
    ns varchar(100),
    rksj char(14)
);

create table jxs_clkc_jc (
    jxsh varchar(10),
    fgsh varchar(10),
    yd char(6),
    dph varchar(20),
    cx varchar(100),
    ys varchar(100)
);

create table jxs_qxk (
    jxsh char(10),
    dph char(20),
    bh integer,
    szck char(10),
    kw char(10),
    jcrq char(8),
    jclb char(20),
    jcrdm char(6),
    jcrmc char(10),
    jcxmdm char(4),
    jcxmmc varchar(40),
    gzlbdm char(4),
    gzlbmc varchar(40),
    gzcd char(4),
    zrdw char(8),
    gzsm varchar(50),
    clbmdm char(10),
    clbmmc char(16),
    clrdm char(6),
    clrmc char(10),
    clrq char(8),
    clqk varchar(50),
    gsf numeric(18,2),
    clf numeric(18,2),
    glf numeric(18,2),
    je numeric(18,2),
    gsf1 numeric(18,2),
    clf1 numeric(18,2),
    glf1 numeric(18,2),
    je1 numeric(18,2),
    gsfys numeric(18,2),
    clfys numeric(18,2),
    glfys numeric(18,2),
    jeys numeric(18,2),
    shrdm char(6),
    shrmc char(10),
    shrq char(8),
    memo varchar(50),
    zt char(1),
    cx char(100),
    xh char(100),
    ys char(100),
    fdjh char(21),
    scrq char(8)
);

create table jxsfl (
    jxsh varchar(10) not null,
    dph varchar(20) default '' not null,
    fllx varchar(40) not null,
    zt char(1),
    tcbz char(1),
    je float default 0,
    flrq char(8),
    czy varchar(20),
    rq varchar(8),
    memo varchar(200),
    shr varchar(20),
    shsj varchar(14),
    tcyf char(6),
    back varchar(200),
    tcsry varchar(20),
    primary key (jxsh, dph, fllx)
);

create table jxskcjc (
    jxsh varchar(10),
    cls integer,
    wds integer,
    jcrq char(8)
);

create table jxsrkml (
    jxsh char(10),
    fgsh char(10),
    zyh char(10),
    rks integer,
    zt varchar(1),
    jhy char(10),
    pch char(10),
    rkrq char(8),
    ghdw varchar(100),
    ck varchar(20),
    rkr char(10),
    memo varchar(100),
    ysrksj varchar(14),
    ysr varchar(10),
    rklx varchar(40),
    fgsjc varchar(40),
    kw varchar(20)
);

create table jxsrknr (
    dph char(17),
    zyh char(10),
    cx char(100),
    xh char(100),
    wlh char(50),
    cpms varchar(200),
    clys varchar(100),
    fdjh varchar(21),
    hgzh varchar(20),
    jj float,
    scrq varchar(8),
    pzlx varchar(100),
    kw varchar(20),
    xsy varchar(10),
    yjddsj varchar(8),
    zt varchar(1),
    memo varchar(200),
    bsxh varchar(20),
    gcyt varchar(20),
    cbgs varchar(30)
);

create table klts_jxs (
    jxsh varchar(10),
    fa varchar(20),
    ts2 integer,
    ts integer,
    kl varchar(20)
);

create table kw (
    szck varchar(20),
    kw varchar(20),
    dph varchar(20)
);

create table ykjl (
    jxsh varchar(10),
    zt varchar(1),
    yfdbh char(10),
    xfdbh char(10),
    zyh char(10),
    dph varchar(20),
    xh varchar(100),
    pzlx varchar(100),
    ys varchar(100),
    xsj float,
    xz varchar(10),
    ykw varchar(20),
    xkw varchar(20),
    ckr varchar(10),
    rkr varchar(10),
    czy1 varchar(10),
    czy2 varchar(10),
    cksj varchar(14),
    rksj varchar(14),
    memo varchar(100)
);
