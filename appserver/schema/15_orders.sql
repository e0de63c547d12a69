-- Vehicle orders and logistics.

create table ckb (
    ckh varchar(10)
);

create table dbml (
    jxsh varchar(10),
    zyh varchar(10),
    yjxsh varchar(10),
    yjxsjc varchar(40),
    jxsjc varchar(50),
    dbfs varchar(10),
    cls integer,
    yss integer,
    zt varchar(1),
    sqr varchar(10),
    sqsj varchar(14),
    shr varchar(10),
    shsj varchar(14),
    ysr varchar(10),
    yssj varchar(14),
    memo varchar(100)
);

create table dbnr (
    zyh char(10),
    dph varchar(20),
    cx varchar(100),
    xh varchar(100),
    clys varchar(100),
    kw varchar(20),
    xkw varchar(20),
    zt char(1),
    ysr varchar(20),
    yssj char(14)
);

create table ddml (
    xszyh char(10) not null,
    zyh char(10),
    jxsh char(10),
    ddh char(10),
    dhlx char(10),
    dhsj char(14),
    dhr char(10),
    dhs integer,
    dhje float,
    zt char(1),
    sdcs char(10),
    jhdd varchar(50),
    dhbz char(200),
    shrxm char(10),
    shrlxdh varchar(30),
    dj char(10),
    xsgsdm char(10),
    fxc varchar(40),
    swdb char(10),
    khyd char(6),
    dhz char(6),
    yjjlbl float,
    xzf float,
    khzcf float,
    ggf float,
    ssdzcf float,
    cxf float,
    yjjlf float,
    flf float,
    slsj char(14),
    slr char(10),
    sls integer,
    slje float,
    slxsbz varchar(50),
    shsj char(14),
    shr char(10),
    shzt char(1),
    xsshbz varchar(200),
    ghs integer,
    ghl integer,
    dfsj char(14),
    dfshr char(10),
    dfshsj char(14),
    dfshjg char(1),
    cjjhdsj char(14),
    cjjhdr char(10),
    tckssj char(14),
    tcjssj char(14),
    tcr char(10),
    ckr char(10),
    fhs integer,
    yss integer,
    ysr char(10),
    yssj char(14),
    wlsh char(10),
    szck char(10),
    sczyh char(10),
    xdr char(10),
    xdsj char(14),
    xdsc char(1),
    zzjddm char(10),
    mddzyh char(10),
    dkdd char(1),
    gzsj char(14),
    gzr char(10),
    gzbz varchar(100),
    gzsm varchar(400),
    jsje float,
    pcxszyh varchar(100),
    xj char(1),
    cd1 char(1),
    cd2 char(1),
    mx char(1),
    tzje float,
    kkje float,
    kkbz varchar(100),
    cjf float,
    tpyhf float,
    qtf float,
    cjggf float,
    wlyyf float,
    ztbtf float,
    zxscflf float,
    kczgzcbtf float,
    cjflf float,
    symbcls integer,
    sycls integer,
    syckje float,
    hkwcl float,
    ddwcl float,
    kpsj char(14),
    kpr char(10),
    fph char(20),
    kpje float,
    cjkpje float,
    fplx char(10),
    fprq char(8),
    yjrq char(8),
    kddh varchar(20),
    kptzd char(1),
    kptzr char(10),
    kptzdr char(10),
    kptzdsj char(14),
    kptzdh varchar(100),
    fpqs char(1),
    fphzd char(1),
    fpqsrq char(8),
    fphzdrq char(8),
    tzddyr char(10),
    tzddysj char(14),
    jjddyr char(10),
    jjddysj char(14),
    jsddyr char(10),
    jsddysj char(14),
    memo varchar(100),
    pc char(1),
    primary key (xszyh)
);

create table ddnr (
    xszyh char(10),
    wlh varchar(20),
    cx varchar(100),
    xh varchar(100),
    pzlx varchar(100),
    ys varchar(100),
    ns varchar(100),
    cpms varchar(200),
    cxzt varchar(200),
    xzj varchar(50),
    dj numeric(18,2),
    dhs integer,
    sls integer,
    ghs integer,
    yts integer,
    fhs integer,
    yss integer,
    dhbz varchar(50),
    xsbz varchar(50),
    flf float,
    khzcf float,
    ggf float,
    ssdzcf float,
    cxf float,
    yjjlf float,
    cjf float,
    tpyhf float,
    qtf float,
    wlyyf float,
    ztbtf float,
    zxscflf float,
    kczgzcbtf float,
    cjflf float,
    ckwlh varchar(120)
);

create table dhbgml (
    jxsh char(10),
    jhzyh char(10),
    bgr char(10),
    bgrq char(8),
    qrr char(10),
    qrrq char(8),
    zt char(1),
    memo varchar(100)
);

create table dhbgnr (
    jhzyh char(10),
    wlh varchar(20),
    cpms varchar(200),
    jhs integer,
    dj float,
    sqdj float,
    yhdj float,
    memo varchar(200)
);

create table dhjhml (
    zyh char(10) not null,
    jxsh char(10),
    jhyd char(6),
    jhlx varchar(20),
    xsgsdm char(10),
    fxc varchar(40),
    swdb varchar(40),
    dhdz varchar(50),
    memo varchar(100),
    jhr char(10),
    jhsj char(14),
    zt char(1),
    shjg char(1),
    shmemo varchar(200),
    jhs integer,
    jhje numeric(18,2),
    xgs integer,
    xgje numeric(18,2),
    xgcwl float,
    xgcbcwl float,
    xgr char(10),
    xgsj char(14),
    qrs integer,
    qrje numeric(18,2),
    cwl float,
    cbcwl float,
    qrr char(10),
    qrsj char(14),
    xzf float,
    khzcf float,
    ggf float,
    ssdzcf float,
    cxf float,
    swdbshr char(10),
    xsgsshr char(10),
    swdbxgr char(10),
    xsgsxgr char(10),
    swdbqrr char(10),
    xsgsqrr char(10),
    swdbshsj char(14),
    xsgsshsj char(14),
    swdbxgsj char(14),
    xsgsxgsj char(14),
    swdbqrsj char(14),
    xsgsqrsj char(14),
    tjs integer,
    yss integer,
    cjf float,
    qtf float,
    tpyhf float,
    wlyyf float,
    jhjcrq char(8),
    zhcjddsj char(14),
    zhcjddr char(10),
    primary key (zyh)
);

create table dhjhnr (
    zyh char(10),
    cx char(100),
    wlh char(20),
    cpms varchar(200),
    xh char(100),
    pzlx char(100),
    ys varchar(100),
    ns varchar(100),
    dj float,
    khzcf float,
    ggf float,
    ssdzcf float,
    cxf float,
    jhs integer,
    xgs integer,
    qrs integer,
    xzj varchar(50),
    memo varchar(100),
    tjs integer,
    yss integer,
    qrr char(10),
    qrsj char(14),
    cjf float,
    qtf float,
    tpyhf float,
    wlyyf float
);

create table dhlx (
    lxmc varchar(20)
);

create table jhscddml (
    sczyh char(10)
);

create table khzcsqml (
    jxsh char(10),
    xszyh char(10),
    jxsjc varchar(20),
    zt char(1),
    sqr char(10),
    sqsj char(14),
    qrr char(10),
    qrsj char(14),
    je float,
    sqje float,
    qrje float,
    memo varchar(100)
);

create table qdjs (
    zyh char(10)
);

create table rkml (
    rkdh char(10),
    rkzyh char(10)
);

create table scddml (
    sczyh char(10),
    ms varchar(100)
);

create table tcclml (
    jxsh varchar(10),
    zyh varchar(10),
    zt varchar(1),
    lx varchar(10),
    jxsjc varchar(50),
    xszyh varchar(10),
    xsgsdm varchar(10),
    szck varchar(10),
    rq char(8),
    czymc varchar(10),
    sqmemo varchar(200),
    shr varchar(10),
    shsj varchar(14),
    shzt varchar(1),
    shmemo varchar(200),
    fyr varchar(10),
    fysj varchar(14),
    ysr varchar(10),
    yssj varchar(14),
    rzr varchar(10),
    rzsj varchar(14),
    rzje float,
    ggf float,
    tzje float,
    jsmemo varchar(200),
    kptzd varchar(1),
    kptzdh varchar(100),
    kptzdr varchar(10),
    kptzdsj varchar(14),
    fplx varchar(10),
    fprq char(8),
    kddh varchar(50),
    yjrq char(8),
    fpqs varchar(1),
    fpqsrq char(8),
    fphzd varchar(1),
    fphzdrq char(8)
);

create table tcclnr (
    zyh char(10),
    dph varchar(20),
    wlh varchar(50),
    xh varchar(100),
    ys varchar(100),
    pzlx varchar(100),
    ns varchar(100),
    kw varchar(10),
    memo varchar(200)
);

create table wlfzsqbg (
    zyh char(10)
);

create table wlyysqml (
    jxsh char(10),
    xszyh char(10),
    jxsjc varchar(20),
    zt char(1),
    sqr char(10),
    sqsj char(14),
    qrr char(10),
    qrsj char(14),
    je float,
    sqje float,
    qrje float,
    memo varchar(100)
);

create table wlz (
    jxsh char(10),
    xsgsdm char(10),
    bh char(10),
    sj char(14),
    pzh char(20),
    zy varchar(60),
    yf numeric(18,2),
    ys numeric(18,2),
    ye numeric(18,2)
);

create table wlz_cjf (
    jxsh char(10),
    xsgsdm char(10),
    bh char(10),
    sj char(14),
    pzh char(20),
    zy varchar(60),
    yf numeric(18,2),
    ys numeric(18,2),
    ye numeric(18,2)
);

create table wlz_cxf (
    jxsh char(10),
    xsgsdm char(10),
    bh char(10),
    sj char(14),
    pzh char(20),
    zy varchar(60),
    yf numeric(18,2),
    ys numeric(18,2),
    ye numeric(18,2)
);

create table wlz_ggf (
    jxsh char(10),
    xsgsdm char(10),
    bh char(10),
    sj char(14),
    pzh char(20),
    zy varchar(60),
    yf numeric(18,2),
    ys numeric(18,2),
    ye numeric(18,2)
);

create table wlz_khzcf (
    jxsh char(10),
    xsgsdm char(10),
    bh char(10),
    sj char(14),
    pzh char(20),
    zy varchar(60),
    yf numeric(18,2),
    ys numeric(18,2),
    ye numeric(18,2)
);

create table wlz_wlyyf (
    jxsh char(10),
    xsgsdm char(10),
    bh char(10),
    sj char(14),
    pzh char(20),
    zy varchar(60),
    yf numeric(18,2),
    ys numeric(18,2),
    ye numeric(18,2)
);

create table wlz_yjjlf (
    jxsh char(10),
    xsgsdm char(10),
    bh char(10),
    sj char(14),
    pzh char(20),
    zy varchar(60),
    yf numeric(18,2),
    ys numeric(18,2),
    ye numeric(18,2)
);

-- The performance award the manufacturer grants a dealer per sales company and month.
create table jxs_yjjl (
    xsgsdm char(10),
    jxsh char(10),
    khyd char(6),
    yjjlf float,
    yjjlbl float
);

create table xzjk (
    xzjdm varchar(20),
    xzjms varchar(100),
    xzjjg numeric(18,2)
);

create table ysxxltnr (
    ydh char(10),
    sj char(14),
    szdd varchar(50),
    czy varchar(10),
    bz varchar(100)
);

create table ysxxml (
    jxsh char(10),
    ydh char(10),
    xszyh char(10),
    wlsh char(10),
    wlsjc varchar(40),
    ysfs char(10),
    ysjjsj char(14),
    ysjjr char(10),
    szsf varchar(10),
    sdcs char(10),
    lc integer,
    jhdd varchar(50),
    cls integer,
    yjddsj char(14),
    sjddsj char(14),
    lxr char(10),
    lxrdh char(13),
    yss integer,
    zt char(1),
    yf float,
    bz varchar(50),
    bs integer,
    szck char(10),
    sjlxr char(10),
    sjlxdh varchar(30),
    pf float,
    pfmemo varchar(100)
);

create table zscddml (
    sczyh char(10)
);
