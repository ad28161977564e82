"""Two live reads of one machine, compared: under some hypervisors (this
build machine's, bhyve) each processor's APIC ID changes from one read to
the next, so a live JSON record and one read again (a saved dump's, another
program's) agree in everything but those numbers."""
import copy


def without_apic_ids(record):
    """The record without its processors' APIC IDs, each checked to be there
    exactly for the processors that were read."""
    record = copy.deepcopy(record)
    for p in record["processors"]:
        assert (p.pop("apic_id") is not None) == p["read"], p
    return record
